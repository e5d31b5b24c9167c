#include "Streams.h"
#include "support/QtPrinters.h"

#include "core/filters/ChainWarnings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vx {
namespace {

// The warnings come from the settings the plan reads, so an entry the run skips (a number
// field that holds no number) or does not run (disabled) warns of nothing, and each warning
// is given once, in chain order.
TEST(ChainWarnings, WhatTheRunWillMeet) {
    QTemporaryDir dir;
    const QString gone = dir.path() + "/gone.png";
    const QString font = "No Such Family Vx";
    const struct {
        QList<FilterItem> chain;
        QStringList starts; // the start of each warning
    } cases[] = {
        {{{"Watermark Image", true, gone + ";100;LeftTop"}},
         {"watermark image not found: " + gone}},
        {{{"Watermark Image", false, gone + ";100;LeftTop"}}, {}},
        {{{"Watermark Image", true, gone + ";half;LeftTop"}}, {}},
        {{{"Watermark Image", true, ";100;LeftTop"}}, {}},
        {{{"Watermark Text", true, "Hi;" + font + ";10;False;False;0;0;LeftTop;0;2"}},
         {"font \"" + font + "\" is not installed: drawn in \""}},
        {{{"Watermark Text", true, "Hi;" + font + ";big;False;False;0;0;LeftTop;0;2"}}, {}},
        {{{"Date", true, "3;1;" + font + ";10;False;False;0;0;LeftTop;0;2"}},
         {"font \"" + font + "\" is not installed: drawn in \""}},
        {{{"Date", true, "today;1;" + font + ";10;False;False;0;0;LeftTop;0;2"}}, {}},
        {{{"Watermark Text", true, "Hi;DejaVu Sans;10;False;False;0;0;LeftTop;0;2"},
          {"Watermark Text", true, "Hi;Arial;10;False;False;0;0;LeftTop;0;2"}},
         {}},
        // Once each, in chain order, whichever stamp meets the font first.
        {{{"Date", true, "3;1;" + font + ";10;False;False;0;0;LeftTop;0;2"},
          {"Watermark Image", true, gone + ";50;LeftTop"},
          {"Watermark Text", true, "Hi;" + font + ";12;True;False;0;0;LeftTop;0;2"}},
         {"font \"" + font + "\"", "watermark image not found: " + gone}},
    };
    for (const auto& c : cases) {
        const QStringList warnings = chainWarnings(c.chain);
        ASSERT_EQ(warnings.size(), c.starts.size()) << warnings.join(" | ").toStdString();
        for (qsizetype i = 0; i < warnings.size(); ++i)
            EXPECT_TRUE(warnings[i].startsWith(c.starts[i])) << warnings[i].toStdString();
    }
}

} // namespace
} // namespace vx
