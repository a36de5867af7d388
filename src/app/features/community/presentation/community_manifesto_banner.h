#pragma once

// The community's four principles above its statistics: a header (title, tagline, toggle) always,
// and the four pillar cards while expanded. The expanded flag is the manifesto controller's, which
// remembers it across runs; a press on the toggle or anywhere on the header flips it.

#include <QFrame>
#include <array>

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "domain/core/subscription.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace zedevid {

// Columns of the pillar grid for the width it has: four above 900, two above 550, else one.
int manifestoPillarColumns(int width);

class CommunityManifestoBanner : public QFrame {
 public:
  CommunityManifestoBanner(ProviderContainer& container, QWidget* parent);
  void applyLanguage(Language language);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void arrange();

  ProviderContainer& container_;
  Language language_ = Language::en;
  Subscription subscription_;
  QWidget* header_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* tagline_ = nullptr;
  QPushButton* toggle_ = nullptr;
  QFrame* divider_ = nullptr;
  QWidget* pillars_ = nullptr;
  QGridLayout* grid_ = nullptr;
  std::array<QFrame*, 4> cards_{};
  std::array<QLabel*, 4> pillarTitles_{};
  std::array<QLabel*, 4> pillarBodies_{};
  int columns_ = 0;
};

}  // namespace zedevid
