#include "Fixtures.h"
#include "support/TempDir.h"

#include "platform/imaging/Loader.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace vx::imaging;

namespace {

class ConcurrentFailureTest : public vx::test::ImagingFileTest {};

} // namespace

// libvips keeps one error buffer for the whole process: photos failing on several threads at
// once must each keep their own reason, exactly the one a failure alone gives.
TEST_F(ConcurrentFailureTest, EachThreadReportsItsOwnFilesReason) {
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
        std::string marker; // a word of the format's own decoder in the reason
    };
    auto truncated = [this](const std::string& source, double fraction) {
        return [this, source, fraction](const std::string& p) {
            const std::string whole = file("whole-" + source);
            vx::test::writePhoto(whole, 512, 512);
            vx::test::writeTruncatedCopy(whole, p, fraction);
        };
    };
    const std::vector<Case> cases = {
        {"truncated.jpg", truncated("photo.jpg", 0.4), "Jpeg"},
        {"truncated.png", truncated("photo.png", 0.3), "png"},
        {"garbage.tif",
         [this](const std::string& p) {
             const std::string whole = file("whole.tif");
             vx::test::writePhoto(whole + "[compression=deflate]", 256, 256);
             auto bytes = vx::test::readBytes(whole);
             for (std::size_t i = 100; i < bytes.size() / 2; i += 7)
                 bytes[i] = static_cast<unsigned char>(i * 37 + 11);
             vx::test::writeBytes(p, bytes);
         },
         "tiff"},
        {"truncated.gif",
         [this](const std::string& p) {
             const std::string whole = file("whole.gif");
             vx::test::writePhoto(whole, 256, 256);
             vx::test::writeTruncatedCopy(whole, p, 0.5);
         },
         "gif"},
    };
    std::vector<std::string> paths, alone;
    for (const Case& c : cases) {
        paths.push_back(file(c.name));
        c.make(paths.back());
        auto image = loadImage(paths.back());
        ASSERT_FALSE(image) << c.name;
        alone.push_back(image.error());
    }

    constexpr int kRounds = 25;
    std::atomic<int> wrong{0};
    std::vector<std::string> firstWrong(cases.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < kRounds; ++round) {
                auto image = loadImage(paths[i]);
                const std::string reason = image ? std::string("loaded") : image.error();
                if (reason != alone[i] && wrong.fetch_add(1) == 0)
                    firstWrong[i] = reason;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(firstWrong[i], "") << "expected: " << alone[i];
        EXPECT_EQ(alone[i].rfind(paths[i] + ": ", 0), 0u) << alone[i];
        EXPECT_NE(alone[i].find(cases[i].marker), std::string::npos) << alone[i];
    }
}
