// A photo encoded ahead of its turn: committed under the name the run gives it, or dropped
// without a trace.

#include "core/batch/ReadAhead.h"
#include "BatchFixtures.h"
#include "core/batch/PhotoWorkers.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::test;

namespace {

// Each test builds its source under in() and its outputs under out(), both from BatchFolderTest.
class ReadAheadTest : public BatchFolderTest {
protected:
    JobSettings settings() const {
        JobSettings s = JobSettings::newProject(out());
        s.cboPhotoFormat = 6; // PNG
        return s;
    }
    // A single default-constructed worker pool, shared by every EncodedPhoto a test makes.
    PhotoWorkers workers;
};

TEST_F(ReadAheadTest, CommittedUnderItsNameOrDroppedWithoutATrace) {
    writePhoto(in("a.png"), 24, 16);
    const JobSettings s = settings();
    {
        // The photo is encoded when it is constructed, before any output name is known; the final
        // path is given only at commit.
        EncodedPhoto photo(s, in("a.png"), out(), workers);
        ASSERT_TRUE(photo.result().ok()) << photo.result().reason.toStdString();
        const SaveOutcome committed = photo.commit(OutputWriter(s), out("named later.png"));
        EXPECT_TRUE(committed.written) << committed.reason.toStdString();
        EXPECT_EQ(committed.path, out("named later.png"));
    }
    EXPECT_EQ(filesIn(out()), QStringList({"named later.png"}));
    EXPECT_EQ(sizeOf(out("named later.png")), std::make_pair(24, 16));

    { EncodedPhoto dropped(s, in("a.png"), out(), workers); }
    EXPECT_EQ(filesIn(out()), QStringList({"named later.png"}));
}

TEST_F(ReadAheadTest, UnreadableSourceAndMissingFolderSayWhy) {
    writeBytes(in("bad.png"), "not a png");
    const JobSettings s = settings();
    {
        EncodedPhoto bad(s, in("bad.png"), out(), workers);
        EXPECT_TRUE(bad.result().readFailed);
        EXPECT_FALSE(bad.result().reason.isEmpty());
    }
    writePhoto(in("a.png"), 8, 8);
    // A missing output folder is not a read failure: readFailed stays false, the reason names the
    // folder, and a commit writes nothing.
    EncodedPhoto nowhere(s, in("a.png"), path("missing/"), workers);
    EXPECT_FALSE(nowhere.result().readFailed);
    EXPECT_TRUE(nowhere.result().reason.contains("missing"))
        << nowhere.result().reason.toStdString();
    EXPECT_FALSE(nowhere.commit(OutputWriter(s), path("missing/a.png")).written);
    EXPECT_TRUE(filesIn(out()).isEmpty());
}

} // namespace
