// The workspace toolbar's period list reads in the trader's language and still hands over the resolution.

#include <gtest/gtest.h>

#include <QComboBox>

#include "app/features/workspace/presentation/workspace_toolbar.h"

namespace zedevid {
namespace {

TEST(WorkspaceToolbarPeriods, ReadAsWordsOfTheLanguageAndKeepTheirResolution) {
  struct Case {
    Language language;
    Resolution resolution;
    const char* text;
  };
  const Case cases[] = {
      {Language::en, Resolution::MINUTE_15, "15 min"}, {Language::en, Resolution::HOUR_4, "4 hours"},
      {Language::en, Resolution::DAY, "1 day"},        {Language::fr, Resolution::HOUR, "1 heure"},
      {Language::fr, Resolution::WEEK, "1 semaine"},   {Language::ru, Resolution::HOUR_2, "2 часа"},
      {Language::ru, Resolution::DAY, "1 день"},       {Language::ru, Resolution::MONTH, "1 месяц"},
  };
  for (const Case& c : cases) {
    std::optional<Resolution> picked;
    WorkspaceToolbarActions actions;
    actions.resolutionChanged = [&](Resolution r) { picked = r; };
    BrokerWorkspaceToolbar toolbar(actions);
    toolbar.applyContext(ScreenContext{c.language, nullptr});
    auto* combo = toolbar.findChild<QComboBox*>(QStringLiteral("toolbarResolution"));
    ASSERT_NE(combo, nullptr);
    const int index = combo->findData(static_cast<int>(c.resolution));
    ASSERT_GE(index, 0);
    EXPECT_EQ(combo->itemText(index).toStdString(), c.text);
    for (int i = 0; i < combo->count(); ++i) {
      EXPECT_FALSE(combo->itemText(i).contains(QStringLiteral("MINUTE")) || combo->itemText(i).contains(QStringLiteral("HOUR")))
          << combo->itemText(i).toStdString();
    }
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    EXPECT_EQ(picked, c.resolution);
  }
}

}  // namespace
}  // namespace zedevid
