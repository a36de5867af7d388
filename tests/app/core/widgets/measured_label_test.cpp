// A wrapped label that keeps its height for a width answers as the stock label does, and again
// after its text, font, margins or wrapping change.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <functional>
#include <vector>

#include "app/core/widgets/measured_label.h"

namespace zedevid {
namespace {

TEST(MeasuredLabel, AnswersTheStockLabelsHeightAfterEachChange) {
  MeasuredLabel measured;
  QLabel stock;
  for (QLabel* l : {static_cast<QLabel*>(&measured), &stock}) {
    l->setWordWrap(true);
    l->setText(QStringLiteral("Costs of the broker: spread 0.1-0.5 pips, financing per night, commission of the value"));
  }
  struct Change {
    const char* what;
    std::function<void(QLabel&)> apply;
  };
  const std::vector<Change> changes = {
      {"none", [](QLabel&) {}},
      {"shorter text", [](QLabel& l) { l.setText(QStringLiteral("One line")); }},
      {"lines of their own", [](QLabel& l) { l.setText(QStringLiteral("A header\nits costs on a second line\nand a third")); }},
      {"larger font",
       [](QLabel& l) {
         QFont f = l.font();
         f.setPixelSize(24);
         l.setFont(f);
       }},
      {"margin", [](QLabel& l) { l.setMargin(9); }},
      {"indent", [](QLabel& l) { l.setIndent(30); }},
      {"contents margins", [](QLabel& l) { l.setContentsMargins(4, 6, 20, 2); }},
      {"no wrap", [](QLabel& l) { l.setWordWrap(false); }},
      {"wrap again", [](QLabel& l) { l.setWordWrap(true); }},
  };
  for (const Change& c : changes) {
    c.apply(measured);
    c.apply(stock);
    // Twice each, the second from what was kept, at widths that wrap the text differently.
    for (int round = 0; round < 2; ++round) {
      for (const int w : {60, 120, 250, 700, 120, 60}) {
        EXPECT_EQ(measured.heightForWidth(w), stock.heightForWidth(w)) << c.what << " at " << w;
      }
    }
  }
}

}  // namespace
}  // namespace zedevid
