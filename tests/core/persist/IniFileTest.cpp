#include "core/persist/IniFile.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vx;

namespace {

class IniFileTest : public vx::test::TempDirTest {
protected:
    QString writeFile(const QByteArray& bytes, const QString& name = "t.ini") {
        const QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    static QByteArray readFile(const QString& p) {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

struct ReadCase {
    const char* name;
    QByteArray file;
    const char* section;
    const char* key;
    QString expected;
};

// What GetKeyVal reads from a file as people and older versions write it.
TEST_F(IniFileTest, ReadsTheDialect) {
    const QString longValue(300, u'x');
    const ReadCase cases[] = {
        {"plain", "[S]\r\nk=v\r\n", "S", "k", "v"},
        {"blanks around equals", "[S]\r\n  k \t=  v \t\r\n", "S", "k", "v"},
        {"double quotes", "[S]\r\nk=\" a b \"\r\n", "S", "k", " a b "},
        {"single quotes", "[S]\r\nk='q'\r\n", "S", "k", "q"},
        {"mixed quotes kept", "[S]\r\nk=\"q'\r\n", "S", "k", "\"q'"},
        {"one quote kept", "[S]\r\nk=\"\r\n", "S", "k", "\""},
        {"equals colons semicolons", "[S]\r\nk=a=b:c;d\r\n", "S", "k", "a=b:c;d"},
        {"empty value", "[S]\r\nk=\r\n", "S", "k", ""},
        {"absent key", "[S]\r\nk=v\r\n", "S", "x", ""},
        {"absent section", "[S]\r\nk=v\r\n", "T", "k", ""},
        {"letter case", "[sEcT]\r\nKeY=v\r\n", "SECT", "KEY", "v"},
        {"comments and blank lines", "; top\r\n\r\n[S]\r\n;k=c\r\n\r\nk=v\r\n", "S", "k", "v"},
        {"LF only", "[S]\nk=v\nj=w\n", "S", "j", "w"},
        {"CR only", "[S]\rk=v\rj=w", "S", "j", "w"},
        {"byte-order mark", "\xEF\xBB\xBF[S]\r\nk=v\r\n", "S", "k", "v"},
        {"blanks inside brackets", "[ S ]\r\nk=v\r\n", "S", "k", "v"},
        {"repeated key: first wins", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "1"},
        {"repeated section: read as one", "[S]\r\nk=1\r\n[T]\r\nj=0\r\n[S]\r\nj=2\r\n", "S", "j",
         "2"},
        {"UTF-8", "[S]\r\nk=caf\xC3\xA9 \xE2\x82\xAC\r\n", "S", "k", u"café €"_qs},
        {"Windows-1252", "[S]\r\nk=caf\xE9 \x80\r\n", "S", "k", u"café €"_qs},
        {"cut at NUL", QByteArray("[S]\r\nk=ab\0cd\r\n", 14), "S", "k", "ab"},
        {"300 characters", "[S]\r\nk=" + longValue.toLatin1() + "\r\n", "S", "k",
         longValue.left(254)},
        {"key outside sections", "k=v\r\n[S]\r\n", "S", "k", ""},
    };
    for (const ReadCase& c : cases) {
        IniFile ini(writeFile(c.file));
        EXPECT_EQ(ini.GetKeyVal(c.section, c.key), c.expected) << c.name;
    }
}

struct WriteCase {
    const char* name;
    std::function<void(IniFile&)> op;
    QByteArray expected;
};

// Writes keep the order of sections and keys and change only what they name.
TEST_F(IniFileTest, WritesInPlaceAndAppends) {
    const QByteArray start = "; kept\r\n[A]\r\na=1\r\nb=2\r\n\r\n[B]\r\nc=3\r\n";
    const WriteCase cases[] = {
        {"replace in place", [](IniFile& f) { f.AddToINI("a", "A", "9"); },
         "; kept\r\n[A]\r\na=9\r\nb=2\r\n\r\n[B]\r\nc=3\r\n"},
        {"new key at the end of its section", [](IniFile& f) { f.AddToINI("A", "n", "x"); },
         "; kept\r\n[A]\r\na=1\r\nb=2\r\nn=x\r\n\r\n[B]\r\nc=3\r\n"},
        {"new section at the end", [](IniFile& f) { f.AddToINI("C", "k", ""); },
         "; kept\r\n[A]\r\na=1\r\nb=2\r\n\r\n[B]\r\nc=3\r\n[C]\r\nk=\r\n"},
        {"delete section", [](IniFile& f) { f.DeleteSection("a"); }, "; kept\r\n[B]\r\nc=3\r\n"},
        {"delete key", [](IniFile& f) { f.DeleteKey("A", "A"); },
         "; kept\r\n[A]\r\nb=2\r\n\r\n[B]\r\nc=3\r\n"},
        {"delete absent key", [](IniFile& f) { f.DeleteKey("A", "zz"); }, start},
        {"delete absent section", [](IniFile& f) { f.DeleteSection("Z"); }, start},
        {"delete key value", [](IniFile& f) { f.DeleteKeyValue("B", "c"); },
         "; kept\r\n[A]\r\na=1\r\nb=2\r\n\r\n[B]\r\nc=\r\n"},
        {"line breaks in a value", [](IniFile& f) { f.AddToINI("B", "c", "x\r\n[A]\na=0"); },
         "; kept\r\n[A]\r\na=1\r\nb=2\r\n\r\n[B]\r\nc=x  [A] a=0\r\n"},
    };
    for (const WriteCase& c : cases) {
        IniFile ini(writeFile(start));
        c.op(ini);
        EXPECT_EQ(readFile(ini.path()), c.expected) << c.name;
    }
}

TEST_F(IniFileTest, ReadsBackWhatItWrote) {
    IniFile ini(writeFile(""));
    ini.AddToINI("S", "k", u"Grüße [x]: a;b"_qs);
    ini.AddToINI("S", "long", QString(300, u'y'));
    ini.AddToINI("S", "k", "again");
    EXPECT_EQ(ini.GetKeyVal("S", "k"), "again");
    EXPECT_EQ(ini.GetKeyVal("S", "long"), QString(254, u'y'));
    ini.DeleteSection("S");
    EXPECT_EQ(ini.GetKeyVal("S", "k"), "");
    EXPECT_EQ(readFile(ini.path()), "");
}

TEST_F(IniFileTest, WritesUtf8EvenWhenTheFileWasWindows1252) {
    IniFile ini(writeFile("[S]\r\nold=caf\xE9\r\n"));
    ini.AddToINI("S", "new", u"naïve"_qs);
    EXPECT_EQ(readFile(ini.path()), "[S]\r\nold=caf\xC3\xA9\r\nnew=na\xC3\xAFve\r\n");
}

// The parsed copy must never hide a change another program made to the file.
TEST_F(IniFileTest, SeesChangesMadeByOthers) {
    IniFile ini(writeFile("[S]\r\nk=1\r\n"));
    EXPECT_EQ(ini.GetKeyVal("S", "k"), "1");
    writeFile("[S]\r\nk=22\r\n");
    EXPECT_EQ(ini.GetKeyVal("S", "k"), "22");
    ini.AddToINI("S", "j", "3");
    EXPECT_EQ(readFile(ini.path()), "[S]\r\nk=22\r\nj=3\r\n");
}

TEST_F(IniFileTest, MissingFileIsReportedByEveryOperationAndNeverCreated) {
    for (const QString& missing : {path("absent.ini"), tmp.path()}) {
        QStringList titles, texts;
        IniFile ini(missing, [&](const QString& title, const QString& text) {
            titles << title;
            texts << text;
        });
        EXPECT_EQ(ini.GetKeyVal("S", "k"), "");
        ini.AddToINI("S", "k", "v");
        ini.DeleteSection("S");
        ini.DeleteKey("S", "k");
        ini.DeleteKeyValue("S", "k");
        ASSERT_EQ(texts.size(), 5);
        EXPECT_EQ(titles.first(), "INI file not found");
        const char* operations[] = {"GetKeyVal", "AddToINI", "DeleteSection", "DeleteKey",
                                    "DeleteKeyValue"};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(texts[i], "File not found: " + missing +
                                    "\r\nPlease refer to code in function '" + operations[i] + "'");
        }
    }
    EXPECT_FALSE(QFileInfo::exists(path("absent.ini")));
}

TEST_F(IniFileTest, ProfileReadWithOwnBufferAndNoGuard) {
    const QString p = writeFile("[S]\r\nk=" + QByteArray(150, 'z') + "\r\n");
    EXPECT_EQ(readProfileString(p, "S", "k", 100), QString(99, u'z'));
    EXPECT_EQ(readProfileString(path("none.ini"), "S", "k", 100), "");
}

TEST_F(IniFileTest, FailedWriteLeavesTheFileAsItWas) {
    const QString p = writeFile("[S]\r\nk=1\r\n");
    EXPECT_FALSE(writeIniFile(path("no/such/folder/x.ini"), IniDocument::parse("[S]\r\nk=2")));
    EXPECT_EQ(readFile(p), "[S]\r\nk=1\r\n");
}

TEST_F(IniFileTest, ByteOrderMarksInsideTheFileAreWrittenBackAsRead) {
    // Only the mark that opens the file is dropped; one on a later line is that line's text.
    const QByteArray once = IniDocument::parse("\n\n\xEF\xBB\xBF\xEF\xBB\xBF").serialize();
    EXPECT_EQ(once, QByteArray("\r\n\r\n\xEF\xBB\xBF\xEF\xBB\xBF\r\n"));
    EXPECT_EQ(IniDocument::parse(once).serialize(), once);
    // A file opening with two marks: the second is the first line's text.
    const QByteArray twice = IniDocument::parse("\xEF\xBB\xBF\xEF\xBB\xBF").serialize();
    EXPECT_EQ(IniDocument::parse(twice).serialize(), twice);
    EXPECT_EQ(twice, QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\r\n"));
}

} // namespace
