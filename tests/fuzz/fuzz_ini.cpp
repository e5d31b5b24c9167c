// The INI reader and writer on arbitrary bytes: parsing never fails, the written form is
// stable, and what a write puts into memory is what a reader finds in the written file.
#include "core/persist/IniDocument.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

using vx::IniDocument;

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

// Section and key names as programs write them: letters, digits and a few marks.
QString name(FuzzedDataProvider& in) {
    static const char alphabet[] = "abcXYZ019_ .-";
    QString s;
    const size_t n = in.ConsumeIntegralInRange<size_t>(1, 6);
    for (size_t i = 0; i < n; ++i)
        s += QLatin1Char(alphabet[in.ConsumeIntegralInRange<size_t>(0, sizeof alphabet - 2)]);
    s = s.trimmed();
    return s.isEmpty() ? QStringLiteral("s") : s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string fileBytes = in.ConsumeRandomLengthString(size);
    IniDocument doc = IniDocument::parse(QByteArray::fromStdString(fileBytes));

    // Writing what was read, then reading it again, gives the same bytes.
    const QByteArray once = doc.serialize();
    check(IniDocument::parse(once).serialize() == once);

    while (in.remaining_bytes() > 0) {
        const QString section = name(in);
        const QString key = name(in);
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: {
            const QString value = QString::fromUtf8(in.ConsumeRandomLengthString(300));
            doc.set(section, key, value);
            check(doc.hasKey(section, key));
            break;
        }
        case 1:
            doc.removeSection(section);
            check(doc.value(section, key).isEmpty() && !doc.hasKey(section, key));
            break;
        case 2:
            doc.removeKey(section, key);
            check(!doc.hasKey(section, key));
            break;
        default:
            break;
        }
        // The file holds what memory holds.
        const IniDocument reread = IniDocument::parse(doc.serialize());
        check(reread.value(section, key) == doc.value(section, key));
        check(reread.sectionNames().size() == doc.sectionNames().size());
    }
    return 0;
}
