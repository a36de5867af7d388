// The window's tour targets: marked widgets register when they are first shown, the latest one
// under an id wins, a widget that goes leaves a newer one alone, and a changed mark moves the
// registration.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "app/features/guided_tour/presentation/guided_tour_target_registry.h"

namespace zedevid {
namespace {

QPushButton* markedButton(QWidget* parent, const char* id) {
  auto* button = new QPushButton(parent);
  button->setProperty("tourTarget", QString::fromLatin1(id));
  parent->layout()->addWidget(button);
  return button;
}

TEST(GuidedTourTargetRegistry, TheLatestMarkedWidgetWinsAndAnOlderOneLeavesItAlone) {
  auto window = std::make_unique<QWidget>();
  new QVBoxLayout(window.get());
  auto* registry = new GuidedTourTargetRegistry(window.get());
  QPushButton* first = markedButton(window.get(), "nav_dashboard");
  window->show();
  EXPECT_EQ(registry->idOf(first), "nav_dashboard") << "registered when shown";
  EXPECT_EQ(registry->target("nav_dashboard"), first);

  QPushButton* second = markedButton(window.get(), "nav_dashboard");
  second->show();
  EXPECT_EQ(registry->target("nav_dashboard"), second) << "the latest wins";
  delete first;
  EXPECT_EQ(registry->target("nav_dashboard"), second) << "the older one going leaves the newer";

  // A changed mark moves the registration under the same widget.
  second->setProperty("tourTarget", QStringLiteral("nav_settings"));
  EXPECT_EQ(registry->idOf(second), "nav_settings");
  EXPECT_EQ(registry->target("nav_settings"), second);
  EXPECT_EQ(registry->target("nav_dashboard"), nullptr);

  // Unregistering another widget's id does nothing; hidden or deleted targets give none.
  QPushButton* other = markedButton(window.get(), "nav_vps");
  other->show();
  registry->unregisterTarget("nav_settings", other);
  EXPECT_EQ(registry->target("nav_settings"), second);
  second->hide();
  EXPECT_EQ(registry->target("nav_settings"), nullptr);
  delete other;
  EXPECT_EQ(registry->target("nav_vps"), nullptr);
  EXPECT_EQ(registry->target("missing"), nullptr);
}

TEST(GuidedTourTargetRegistry, AWidgetOfAnotherWindowIsNeverATarget) {
  auto window = std::make_unique<QWidget>();
  new QVBoxLayout(window.get());
  auto* registry = new GuidedTourTargetRegistry(window.get());
  auto elsewhere = std::make_unique<QWidget>();
  new QVBoxLayout(elsewhere.get());
  QPushButton* foreign = markedButton(elsewhere.get(), "nav_vps");
  elsewhere->show();
  window->show();
  EXPECT_EQ(registry->target("nav_vps"), nullptr);
  EXPECT_EQ(registry->idOf(foreign), "");
  // A target built apart and put into the window later is found when asked for.
  auto* late = new QPushButton;
  late->setProperty("tourTarget", QStringLiteral("nav_vps"));
  late->ensurePolished();
  window->layout()->addWidget(late);
  late->show();
  EXPECT_EQ(registry->target("nav_vps"), late);
}

}  // namespace
}  // namespace zedevid
