#include "app/features/ai/presentation/strategy_hub_tab.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "app/features/ai/presentation/video_importer_texts.h"

namespace zedevid {

namespace {
inline constexpr Tr kMyStrategies{"My Strategies", "Mes stratégies", "Мои стратегии"};
inline constexpr Tr kCopilot{"AI Copilot", "Copilote IA", "ИИ-копилот"};
inline constexpr Tr kCommunity{"Community Library", "Bibliothèque communautaire", "Библиотека сообщества"};
inline constexpr Tr kCreateWithAi{"Create with AI", "Créer avec l'IA", "Создать с помощью ИИ"};
}  // namespace

StrategyHubTab::StrategyHubTab(Screen* list, std::function<Screen*(QWidget*)> makeCopilot, bool copilotFirst,
                               QWidget* parent, std::function<Screen*(QWidget*)> makeImporter,
                               std::function<Screen*(QWidget*)> makeCommunity)
    : Screen(parent),
      list_(list),
      makeCopilot_(std::move(makeCopilot)),
      makeImporter_(std::move(makeImporter)),
      makeCommunity_(std::move(makeCommunity)) {
  setObjectName(QStringLiteral("strategyHubTab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("strategyHubTabs"));
  tabs_->addTab(QString());
  tabs_->addTab(QString());
  if (makeImporter_) importerTab_ = tabs_->addTab(QString());
  if (makeCommunity_) communityTab_ = tabs_->addTab(QString());
  header->addWidget(tabs_);
  header->addStretch(1);
  createWithAi_ = new QPushButton(this);
  createWithAi_->setObjectName(QStringLiteral("createWithAi"));
  header->addWidget(createWithAi_);
  column->addLayout(header);
  pages_ = new QStackedWidget(this);
  list_->setParent(pages_);
  pages_->addWidget(list_);
  column->addWidget(pages_, 1);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int at) {
    if (at == 1) return showCopilot();
    if (at == importerTab_) return showImporter();
    if (at == communityTab_) return showCommunity();
    pages_->setCurrentWidget(list_);
  });
  connect(createWithAi_, &QPushButton::clicked, this, [this] { showCopilot(); });
  if (copilotFirst) showCopilot();
  render();
}

void StrategyHubTab::showCopilot() { showPage(copilot_, makeCopilot_, 1); }

void StrategyHubTab::setListCreatesWithAi() { createWithAi_->hide(); }

void StrategyHubTab::showImporter() { showPage(importer_, makeImporter_, importerTab_); }

void StrategyHubTab::showCommunity() { showPage(community_, makeCommunity_, communityTab_); }

void StrategyHubTab::showPage(Screen*& page, const std::function<Screen*(QWidget*)>& make, int tab) {
  if (!make) return;
  if (!page) {
    page = make(pages_);
    pages_->addWidget(page);
    if (contextSet_) page->applyContext(context_);
  }
  pages_->setCurrentWidget(page);
  if (tabs_->currentIndex() != tab) tabs_->setCurrentIndex(tab);
}

void StrategyHubTab::applyContext(const ScreenContext& context) {
  context_ = context;
  contextSet_ = true;
  list_->applyContext(context);
  if (copilot_) copilot_->applyContext(context);
  if (importer_) importer_->applyContext(context);
  if (community_) community_->applyContext(context);
  render();
}

void StrategyHubTab::render() {
  const Language l = context_.language;
  tabs_->setTabText(0, qs(kMyStrategies.in(l)));
  tabs_->setTabText(1, qs(kCopilot.in(l)));
  if (makeImporter_) tabs_->setTabText(importerTab_, qs(video_importer_texts::kTab.in(l)));
  if (makeCommunity_) tabs_->setTabText(communityTab_, qs(kCommunity.in(l)));
  createWithAi_->setText(qs(kCreateWithAi.in(l)));
}

}  // namespace zedevid
