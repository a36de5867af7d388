// Text kept to a number of lines: long words break, the last line ends in "…" when the rest does
// not fit, and the label shows the whole text as its tooltip only while it is cut.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <vector>

#include "app/core/widgets/clamped_label.h"
#include "app/core/widgets/qt_text.h"

namespace zedevid {
namespace {

TEST(ClampText, LinesFitTheWidthAndOnlyTheLastIsCut) {
  const QFont font = QApplication::font();
  const QFontMetrics metrics(font);
  struct Case {
    const char* text;
    const char* widthOf;  // the width is this text's
    int maxLines;
    int lines;
    bool cut;
  };
  const std::vector<Case> cases = {
      {"Buy Conditions", "Buy Conditions", 1, 1, false},
      {"Buy Conditions", "Buy Condition", 1, 1, true},
      {"Conditions de clôture", "Conditions de", 2, 2, false},
      {"Conditions de clôture", "Conditions de", 1, 1, true},
      // A name with no space breaks inside itself rather than run past the line.
      {"exponentialMovingAverage", "exponential", 2, 2, true},
      {"exponentialMovingAverage", "exponentialMovingAverage", 1, 1, false},
      {"exponentialMovingAverage", "exponentialMovingAverage", 3, 1, false},
      // A line break starts a line of its own.
      {"When: EMA\nFast EMA", "When: EMA x", 3, 2, false},
      {"When: EMA\nFast EMA crosses above", "When: EMA x", 2, 2, true},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    const int width = metrics.horizontalAdvance(QString::fromUtf8(c.widthOf));
    SCOPED_TRACE(std::string(c.text) + " in " + c.widthOf + " x" + std::to_string(c.maxLines));
    const ClampedLines out = clampText(text, font, width, c.maxLines);
    EXPECT_EQ(out.lines.size(), c.lines) << toStd(out.lines.join(QStringLiteral(" | ")));
    EXPECT_EQ(out.cut, c.cut) << toStd(out.lines.join(QStringLiteral(" | ")));
    for (const QString& line : out.lines) EXPECT_LE(metrics.horizontalAdvance(line), width) << toStd(line);
    if (out.cut) {
      EXPECT_TRUE(out.lines.back().endsWith(QStringLiteral("\u2026")));
    } else {
      // Nothing lost: the lines hold every character of the text.
      QString joined = out.lines.join(QString());
      QString bare = text;
      bare.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
      EXPECT_EQ(toStd(joined.remove(QLatin1Char(' '))), toStd(bare));
    }
  }
}

TEST(ClampedLabel, TheTooltipAndHeightFollowTheWidth) {
  ClampedLabel label(2);
  label.setFullText(QStringLiteral("Fast EMA crosses above slow EMA"));
  label.show();  // a shown label hears its resizes at once
  const QFontMetrics metrics(label.font());
  const int whole = metrics.horizontalAdvance(label.text());
  label.resize(whole + 4, 40);
  EXPECT_FALSE(label.isCut());
  EXPECT_TRUE(label.toolTip().isEmpty());
  EXPECT_EQ(label.heightForWidth(whole + 4), metrics.lineSpacing());
  // Two lines hold it at a little over half the width; a third of it cuts the second line.
  const int half = metrics.horizontalAdvance(QStringLiteral("Fast EMA crosses above ")) + 2;
  label.resize(half, 40);
  EXPECT_FALSE(label.isCut());
  EXPECT_EQ(label.heightForWidth(half), 2 * metrics.lineSpacing());
  label.resize(whole / 3, 40);
  EXPECT_TRUE(label.isCut());
  EXPECT_EQ(label.toolTip(), label.text());
  EXPECT_EQ(label.heightForWidth(whole / 3), 2 * metrics.lineSpacing());
  EXPECT_EQ(label.text(), QStringLiteral("Fast EMA crosses above slow EMA")) << "the text itself stays whole";
  label.resize(whole + 4, 40);
  EXPECT_TRUE(label.toolTip().isEmpty());
  // Never asks for more than "…" across, so a neighbour keeps its room.
  EXPECT_LE(label.minimumSizeHint().width(), metrics.horizontalAdvance(QStringLiteral("\u2026")) + 1);
}

}  // namespace
}  // namespace zedevid
