// The barrier around the Monte Carlo card's changing part: the child always gets the room it needs,
// the page is asked for more height only when the child grows, and a narrower or wider page gives the
// height the new width needs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "app/features/backtester/presentation/backtester_result_parts.h"

namespace zedevid {
namespace {

// A change reaches the page through a few turns of the loop (the child's layout, the barrier, the page's).
void settle() {
  for (int i = 0; i < 6; ++i) QApplication::processEvents();
}

TEST(LayoutBarrier, GrowsWithItsChildKeepsItsHeightWhenItShrinksAndFollowsTheWidth) {
  QWidget page;
  auto* pageLayout = new QVBoxLayout(&page);
  auto* barrier = new LayoutBarrier(&page);
  auto* child = new QWidget(barrier);
  auto* column = new QVBoxLayout(child);
  auto* text = new QLabel(QStringLiteral("one line"), child);
  text->setWordWrap(true);
  column->addWidget(text);
  barrier->setChild(child);
  pageLayout->addWidget(barrier);
  pageLayout->addStretch(1);
  page.resize(400, 600);
  page.show();
  settle();
  const int one = barrier->height();
  EXPECT_GT(one, 0);
  EXPECT_GE(child->height(), child->heightForWidth(barrier->width()));

  // More rows: the page gives the barrier more height.
  std::vector<QLabel*> added;
  for (int i = 0; i < 4; ++i) {
    added.push_back(new QLabel(QStringLiteral("row"), child));
    column->addWidget(added.back());
  }
  settle();
  const int five = barrier->height();
  EXPECT_GT(five, one);
  EXPECT_GE(child->height(), child->heightForWidth(barrier->width()));

  // Fewer rows again: the room stays, so the page is not laid out again for it.
  for (QLabel* l : added) delete l;
  settle();
  EXPECT_EQ(barrier->height(), five);

  // A long text in a narrow page wraps onto more lines: the height follows the new width.
  text->setText(QString(QStringLiteral("word ")).repeated(60));
  page.resize(120, 600);
  settle();
  EXPECT_GE(barrier->height(), child->heightForWidth(barrier->width()));
  EXPECT_GT(barrier->height(), five);
}

}  // namespace
}  // namespace zedevid
