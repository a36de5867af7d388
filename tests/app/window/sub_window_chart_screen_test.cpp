// A chart window's screen before its chart: the sub-windows' titles in each language, and start
// arguments that name no market say why instead of showing an empty window.

#include "app/window/sub_window_chart_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "app/core/theme/app_theme_style.h"

namespace zedevid {
namespace {

TEST(SubWindowChartScreen, TitlesInEachLanguage) {
  struct Row {
    bool workspace;
    Language language;
    const char* title;
  };
  // The Russian titles use a long dash and the others a hyphen. The comparison is exact, so the
  // dash is part of what is checked.
  const std::vector<Row> rows{
      {true, Language::en, "Zedevid - Workspace"},
      {true, Language::fr, "Zedevid - Espace de travail"},
      {true, Language::ru, "Zedevid — рабочее пространство"},
      {false, Language::en, "Zedevid - Chart Sub-Window"},
      {false, Language::fr, "Zedevid - Sous-fenêtre graphique"},
      {false, Language::ru, "Zedevid — подокно графика"},
  };
  for (const Row& r : rows) EXPECT_EQ(subWindowTitle(r.workspace, r.language), r.title);
}

TEST(SubWindowChartScreen, ArgumentsWithoutAMarketSayWhyAndShowNoHeader) {
  struct Row {
    Language language;
    QString start;
  };
  for (const Row& row : std::vector<Row>{{Language::en, QStringLiteral("This chart cannot open: ")},
                                         {Language::fr, QStringLiteral("Ce graphique ne peut pas s'ouvrir : ")},
                                         {Language::ru, QStringLiteral("Этот график не открывается: ")}}) {
    const Language language = row.language;
    const QString start = row.start;
    // Adds the language to a failure message, as the same checks run once for each row.
    SCOPED_TRACE(std::string(languageCode(language)));
    ProviderContainer container;
    QWidget window;
    window.resize(1280, 720);
    // The arguments give a window type but no market, which is the case under test. The window is
    // the Qt parent and deletes the screen when it goes out of scope; the container is declared
    // earlier and so outlives both.
    auto* screen = new SubWindowChartScreen(container, Json{{"windowType", "chart"}}, ChartViewServices{}, &window);
    screen->applyContext({language, &obsidianHybridStyle()});
    screen->resize(window.size());
    // Qt reports a child as visible only when its parents are shown, so the visibility checks
    // below need this call.
    window.show();
    auto* status = screen->findChild<QLabel*>(QStringLiteral("chartWindowStatus"));
    ASSERT_NE(status, nullptr);
    // Runs the event loop until the text appears, for two seconds at most. Only the start is
    // compared, because the reason follows it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text().startsWith(start); }, 2000)) << status->text().toStdString();
    EXPECT_TRUE(status->isVisible());
    // The header is built but hidden, so it is found by name and then asked whether it shows.
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("chartWindowHeader"))->isVisible());
    EXPECT_EQ(screen->chart(), nullptr);
  }
}

}  // namespace
}  // namespace zedevid
