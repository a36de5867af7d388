/*
 * Builds the copilot page from a history column with templates, the chat, and a column with
 * resource settings and running strategies. The constructor creates the lasting widgets without
 * their texts; buildTexts fills those in, while renderHistory and renderResources redraw what
 * depends on data. Pace and schedule live in the resources controller: user input goes to it, and
 * its change callback leads back to renderResources. Opening a strategy fetches it in full,
 * settles on a broker, asking the user when none can be derived, and then navigates. Replies to
 * strategy requests check alive_ before they touch the tab.
 */
#include "app/features/dashboard/presentation/dashboard_copilot_tab.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <algorithm>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <cmath>

#include "app/core/theme/responsive.h"
#include "app/core/widgets/qt_text.h"

namespace zedevid {

namespace {

struct Template {
  Tr title;
  Tr prompt;
};
// A template's index links its button, its title in buildTexts and the prompt in sendTemplate, so
// templates_ has to keep this order.
const std::array<Template, 3> kTemplates{{
    {{"Trend Following Strategy", "Stratégie de suivi de tendance", "Стратегия следования за трендом"},
     {"Create a Trend Following strategy on Bitcoin using EMA(20) crossing above EMA(50) with an ATR(14) stop loss.",
      "Crée une stratégie de suivi de tendance sur le Bitcoin avec l'EMA(20) croisant au-dessus de l'EMA(50) et un "
      "stop loss ATR(14).",
      "Создай стратегию следования за трендом на биткоине: EMA(20) пересекает EMA(50) снизу вверх, стоп-лосс по "
      "ATR(14)."}},
    {{"Breakout Hunter Strategy", "Stratégie chasseur de cassures", "Стратегия охоты за пробоями"},
     {"Build a Breakout Hunter strategy on Gold that buys when price breaks above the 20-period Donchian upper band.",
      "Construis une stratégie chasseur de cassures sur l'or qui achète quand le prix casse au-dessus de la bande "
      "haute de Donchian sur 20 périodes.",
      "Построй стратегию охоты за пробоями на золоте: покупка, когда цена пробивает верхнюю полосу Дончиана за 20 "
      "периодов."}},
    {{"Mean Reversion Grid", "Grille de retour à la moyenne", "Сетка возврата к среднему"},
     {"Design a Mean Reversion strategy on EUR/USD that buys when RSI(14) is below 30 and Bollinger %B is under 0.1.",
      "Conçois une stratégie de retour à la moyenne sur l'EUR/USD qui achète quand le RSI(14) est sous 30 et le %B "
      "de Bollinger sous 0,1.",
      "Разработай стратегию возврата к среднему на EUR/USD: покупка, когда RSI(14) ниже 30, а %B Боллинджера ниже "
      "0,1."}},
}};

constexpr Tr kHistory{"Strategy History", "Historique des stratégies", "История стратегий"};
constexpr Tr kNoStrategies{"No strategies found. Start building!", "Aucune stratégie. Commencez à construire !",
                           "Стратегий нет. Начните создавать!"};
constexpr Tr kLoading{"Loading…", "Chargement…", "Загрузка…"};
constexpr Tr kNoDescription{"No description provided", "Aucune description", "Описание не указано"};
constexpr Tr kTemplatesTitle{"QUICK TEMPLATES", "MODÈLES RAPIDES", "БЫСТРЫЕ ШАБЛОНЫ"};
constexpr Tr kTemplateSent{"Template prompt sent to Copilot!", "Modèle envoyé au copilote !",
                           "Шаблон отправлен копилоту!"};
constexpr Tr kResourceControl{"Resource Control", "Contrôle des ressources", "Управление ресурсами"};
constexpr Tr kPace{"Let AI Determine Pace", "Laisser l'IA fixer le rythme", "ИИ задаёт темп"};
constexpr Tr kFrequency{"Base Update Frequency", "Fréquence de mise à jour", "Базовая частота обновления"};
constexpr Tr kSlow{"Slow", "Lent", "Медленно"};
constexpr Tr kRealTime{"Real-time", "Temps réel", "В реальном времени"};
constexpr Tr kLiveMonitoring{"Live Monitoring", "Suivi en direct", "Мониторинг"};
constexpr Tr kNoLive{"No active live strategies.", "Aucune stratégie active.", "Нет активных стратегий."};
constexpr Tr kActive{"Active", "Active", "Активна"};
constexpr Tr kPacePrompt{
    "I have just enabled AI Pace Determination. Please monitor my running strategies and automatically determine "
    "the optimal execution pace based on current market volatility and conditions.",
    "Je viens d'activer la détermination du rythme par l'IA. Surveille mes stratégies en cours et détermine "
    "automatiquement le rythme d'exécution optimal selon la volatilité et les conditions actuelles du marché.",
    "Я только что включил определение темпа ИИ. Следи за моими запущенными стратегиями и автоматически выбирай "
    "оптимальный темп исполнения с учётом текущей волатильности и условий рынка."};
// This text and the fragments below are joined by copilotReportText and carry their own blanks;
// trimming one would run words and figures together.
constexpr Tr kFailed{"Failed to update Copilot configuration: ", "Échec de la mise à jour du copilote : ",
                     "Не удалось обновить настройки копилота: "};
constexpr Tr kWrittenOf{" written of ", " enregistrées sur ", " записано из "};
constexpr Tr kUpdated{"Copilot configuration updated for ", "Configuration du copilote mise à jour pour ",
                      "Настройки копилота обновлены для "};
constexpr Tr kOf{" of ", " sur ", " из "};
constexpr Tr kRunningStrategies{" running strategies", " stratégies en cours", " запущенных стратегий"};
constexpr Tr kLeftAlone{" without an AI manager left alone", " sans gestionnaire IA laissées telles quelles",
                        " без ИИ-менеджера оставлены как есть"};
constexpr Tr kNothingNoneRunning{"Nothing was changed: none of your strategies is running.",
                                 "Rien n'a changé : aucune de vos stratégies ne tourne.",
                                 "Ничего не изменено: ни одна ваша стратегия не запущена."};
constexpr Tr kNothingNoProfile{"Nothing was changed: no running strategy has an AI manager.",
                               "Rien n'a changé : aucune stratégie en cours n'a de gestionnaire IA.",
                               "Ничего не изменено: ни у одной запущенной стратегии нет ИИ-менеджера."};
constexpr Tr kAskBroker{"This strategy names no broker. Open it in which broker's workspace?",
                        "Cette stratégie ne nomme aucun courtier. L'ouvrir dans l'espace de quel courtier ?",
                        "У стратегии не указан брокер. В рабочем пространстве какого брокера её открыть?"};
constexpr Tr kStatusRunning{"RUNNING", "EN COURS", "ЗАПУЩЕНА"};
constexpr Tr kStatusPaused{"PAUSED", "EN PAUSE", "НА ПАУЗЕ"};
constexpr Tr kStatusStopped{"STOPPED", "ARRÊTÉE", "ОСТАНОВЛЕНА"};

// Stopped leaves the switch for the shared return, which also covers a value outside the enum.
// Without a default label, compilers can still warn when a new status is not handled.
Tr statusWord(StrategyStatus status) {
  switch (status) {
    case StrategyStatus::running: return kStatusRunning;
    case StrategyStatus::paused: return kStatusPaused;
    case StrategyStatus::stopped: break;
  }
  return kStatusStopped;
}

// The parent owns the frame. The object name is read as Latin-1, so it should stay plain ASCII.
QFrame* card(QWidget* parent, const char* name) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFrameShape(QFrame::StyledPanel);
  return frame;
}

// Empties a layout of its direct widgets. takeAt hands the item over to the caller, hence the
// delete, but the widget is a separate object. It is hidden at once because deleteLater waits for
// the event loop, which also lets a button survive the handling of its own click.
void clear(QVBoxLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

}  // namespace

// The order of the tests matters: a failure is reported first, even when other writes succeeded,
// then the two reasons for having changed nothing, and success last. With 2 written and 1 failed
// the text ends in "(2 written of 3)".
std::string copilotReportText(const CopilotWriteReport& r, Language l) {
  if (r.failed > 0) {
    return kFailed.str(l) + r.firstError.value_or("") + " (" + std::to_string(r.written) + kWrittenOf.str(l) +
           std::to_string(r.written + r.failed) + ")";
  }
  // Has to come before the test on written, which is also 0 here and would blame a missing AI
  // manager instead.
  if (r.running == 0) return kNothingNoneRunning.str(l);
  if (r.written == 0) return kNothingNoProfile.str(l);
  // With 5 running, 3 written and 2 without a profile this reads "Copilot configuration updated
  // for 3 of 5 running strategies (2 without an AI manager left alone)".
  std::string text = kUpdated.str(l) + std::to_string(r.written) + kOf.str(l) + std::to_string(r.running) +
                     kRunningStrategies.str(l);
  if (r.withoutProfile > 0) text += " (" + std::to_string(r.withoutProfile) + kLeftAlone.str(l) + ")";
  return text;
}

DashboardCopilotTab::DashboardCopilotTab(DashboardCopilotDeps deps, QWidget* parent)
    : Screen(parent), deps_(std::move(deps)), resources_(deps_.resources) {
  setObjectName(QStringLiteral("dashboardCopilotTab"));
  // One outer scroll: on narrow widths the three panels stand in one column that scrolls.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* page = new QScrollArea(this);
  page->setObjectName(QStringLiteral("copilotPage"));
  // Lets the content follow the width of the viewport; otherwise it would keep its own size and
  // the columns could not stretch.
  page->setWidgetResizable(true);
  page->setFrameShape(QFrame::NoFrame);
  outer->addWidget(page);
  auto* content = new QWidget(page);
  page->setWidget(content);
  auto* row = new QBoxLayout(QBoxLayout::LeftToRight, content);
  row->setSpacing(24);
  row_ = row;

  // Builds one side column and returns its inner widget, the parent for the cards, with the layout
  // that takes them. The order of the calls counts: applyLayout expects the history at index 0 of
  // columns_ and the resources at index 1.
  auto column = [content, row, this](const char* name) {
    auto* scroll = new QScrollArea(content);
    columns_.push_back(scroll);
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setWidgetResizable(true);
    // A starting width only; fitLayout narrows the side columns when the chat needs the room.
    scroll->setFixedWidth(300);
    auto* inner = new QWidget(scroll);
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    scroll->setWidget(inner);
    row->addWidget(scroll);
    return std::pair{inner, layout};
  };

  // History and templates.
  auto [historyHost, historyColumn] = column("copilotHistoryColumn");
  QFrame* historyCard = card(historyHost, "copilotHistory");
  auto* historyLayout = new QVBoxLayout(historyCard);
  historyTitle_ = new QLabel(historyCard);
  historyLayout->addWidget(historyTitle_);
  historyRows_ = new QVBoxLayout;
  historyLayout->addLayout(historyRows_);
  historyColumn->addWidget(historyCard);
  templatesTitle_ = new QLabel(historyHost);
  historyColumn->addWidget(templatesTitle_);
  for (std::size_t i = 0; i < kTemplates.size(); ++i) {
    auto* button = new QPushButton(historyHost);
    button->setObjectName(QStringLiteral("copilotTemplate%1").arg(i));
    // The index is captured by value because the loop variable is gone by the time of a click.
    connect(button, &QPushButton::clicked, this, [this, i] { sendTemplate(i); });
    templates_.push_back(button);
    historyColumn->addWidget(button);
  }
  historyColumn->addStretch();

  // The conversation in the middle, with the question for a broker above it when one is needed.
  middle_ = new QWidget(content);
  middle_->setObjectName(QStringLiteral("copilotChatColumn"));
  auto* middle = new QVBoxLayout(middle_);
  middle->setContentsMargins(0, 0, 0, 0);
  brokerChoice_ = card(middle_, "copilotBrokerChoice");
  auto* choiceLayout = new QVBoxLayout(brokerChoice_);
  brokerQuestion_ = new QLabel(brokerChoice_);
  brokerQuestion_->setWordWrap(true);
  choiceLayout->addWidget(brokerQuestion_);
  brokerButtons_ = new QVBoxLayout;
  choiceLayout->addLayout(brokerButtons_);
  // Stays hidden until askBroker fills it with buttons and shows it.
  brokerChoice_->hide();
  middle->addWidget(brokerChoice_);
  message_ = new QLabel(middle_);
  message_->setObjectName(QStringLiteral("copilotMessage"));
  message_->setWordWrap(true);
  message_->hide();
  middle->addWidget(message_);
  if (deps_.chat) {
    // The factory may return null, so chat_ is tested before each use. The callback lets the chat
    // open a strategy by the same path as a click in the history.
    chat_ = deps_.chat(middle_, [this](const std::string& id) { openStrategy(id); });
    if (chat_) middle->addWidget(chat_, 1);
  }
  // The only stretch in the row: the chat takes the width that the side columns leave.
  row->addWidget(middle_, 1);

  // Resources.
  auto [resourcesHost, resourcesColumn] = column("copilotResourcesColumn");
  QFrame* control = card(resourcesHost, "copilotResources");
  auto* controlLayout = new QVBoxLayout(control);
  resourceTitle_ = new QLabel(control);
  controlLayout->addWidget(resourceTitle_);
  resourcesState_ = new QLabel(control);
  resourcesState_->setObjectName(QStringLiteral("copilotResourcesState"));
  resourcesState_->setWordWrap(true);
  controlLayout->addWidget(resourcesState_);
  paceTitle_ = new QLabel(control);
  pace_ = new QCheckBox(control);
  pace_->setObjectName(QStringLiteral("copilotPace"));
  auto* paceRow = new QHBoxLayout;
  paceRow->addWidget(paceTitle_, 1);
  paceRow->addWidget(pace_);
  controlLayout->addLayout(paceRow);
  frequencyTitle_ = new QLabel(control);
  controlLayout->addWidget(frequencyTitle_);
  frequency_ = new QSlider(Qt::Horizontal, control);
  frequency_->setObjectName(QStringLiteral("copilotFrequency"));
  // Whole percent steps of the 0 to 1 position that the controller works with.
  frequency_->setRange(0, 100);
  controlLayout->addWidget(frequency_);
  auto* ends = new QHBoxLayout;
  slow_ = new QLabel(control);
  realTime_ = new QLabel(control);
  ends->addWidget(slow_);
  ends->addStretch();
  ends->addWidget(realTime_);
  controlLayout->addLayout(ends);
  resourcesColumn->addWidget(control);
  QFrame* monitoring = card(resourcesHost, "copilotMonitoring");
  auto* monitoringLayout = new QVBoxLayout(monitoring);
  monitoringTitle_ = new QLabel(monitoring);
  monitoringLayout->addWidget(monitoringTitle_);
  monitoringRows_ = new QVBoxLayout;
  monitoringLayout->addLayout(monitoringRows_);
  resourcesColumn->addWidget(monitoring);
  resourcesColumn->addStretch();

  // Uses clicked rather than toggled because clicked comes from the user and not from setChecked;
  // otherwise a redraw in renderResources would start another write.
  connect(pace_, &QCheckBox::clicked, this, [this](bool on) {
    resources_.setPace(on, [this](CopilotWriteReport r) { report(r); });
    // The copilot is asked to watch even when the write was dropped or failed.
    if (on && deps_.send) deps_.send(kPacePrompt.str(language_));
  });
  // Acts on release, so a drag asks for one write, not one for each step it passes.
  connect(frequency_, &QSlider::sliderReleased, this, [this] {
    const std::string cron = cronForSliderPosition(frequency_->value() / 100.0);
    // On false the widgets are drawn again from the controller, which puts the slider back to the
    // position it holds. The slider no longer counts as held down at this point, so
    // renderResources may move it.
    if (!resources_.setSchedule(cron, [this](CopilotWriteReport r) { report(r); })) renderResources();
  });
  // Registered before reload below, so that the first load is drawn however early it finishes.
  resources_.setOnChange([this] { renderResources(); });

  // Needs middle_ and both side columns to exist, so it cannot move further up.
  applyLayout(ScreenType::desktop);
  buildTexts();
  resources_.reload();
  if (deps_.strategies) {
    StrategyFilter filter;
    filter.onlyMine = true;
    // The reply may come after the tab is destroyed. The copy of alive_ keeps the flag itself
    // readable, and the test comes before any member is used.
    deps_.strategies->fetchStrategies(filter, std::nullopt, [this, alive = alive_](std::vector<StrategyModel> list) {
      if (!*alive) return;
      history_ = std::move(list);
      renderHistory();
    });
  } else {
    // An empty list, unlike no list, reads as "no strategies"; without it the history would say
    // "Loading…" for good.
    history_.emplace();
  }
  // Shows the loading text while the list is still on its way.
  renderHistory();
}

DashboardCopilotTab::~DashboardCopilotTab() {
  *alive_ = false;
  // The callback captures this, so it is detached before the tab's members go.
  resources_.setOnChange(nullptr);
}

void DashboardCopilotTab::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  fitLayout();
}

// Picks the arrangement from the width and the chat's current minimum, then sets the side columns.
// If the chat needs 700, a width of 1400 leaves (1400 - 112 - 700) / 2 = 294 for each side. At
// 1200 only 194 would remain, below 220, so a desktop width is treated as tablet.
void DashboardCopilotTab::fitLayout() {
  ScreenType type = screenTypeForWidth(width());
  // Three columns only while the chat keeps its own width (its tool row is long in French and
  // Russian): the side columns give up to 80 px each first, then the panels stand in one column,
  // rather than the page scrolling sideways and cutting the resources.
  constexpr int kSide = 300;
  constexpr int kNarrowestSide = 220;
  // The left and right page margins plus the two gaps between three columns, 112 in all. It has to
  // match the desktop margins in applyLayout and the row's spacing.
  const int around = 32 * 2 + 24 * 2;
  const int side = std::min(kSide, (width() - around - middle_->minimumSizeHint().width()) / 2);
  if (type == ScreenType::desktop && side < kNarrowestSide) type = ScreenType::tablet;
  // Has to run before the loop below, since a change to desktop sets the side columns back to 300.
  applyLayout(type);
  if (type == ScreenType::desktop) {
    for (QScrollArea* c : columns_) {
      // Both widths are compared so that a resize which changes nothing does not set the size
      // constraints again.
      if (c->width() != side || c->minimumWidth() != side) c->setFixedWidth(side);
    }
  }
}

// Moves the three panels between a row and a stack. It returns early when the type is unchanged,
// so finer width changes within desktop are left to fitLayout.
void DashboardCopilotTab::applyLayout(ScreenType type) {
  if (layoutType_ == type) return;
  layoutType_ = type;
  QWidget* history = columns_[0];
  QWidget* resources = columns_[1];
  // Takes the panels out of the layout only; they keep their parent. Adding them again is what
  // gives the new order.
  for (QWidget* w : {history, middle_, resources}) row_->removeWidget(w);
  if (type == ScreenType::desktop) {
    row_->setDirection(QBoxLayout::LeftToRight);
    row_->setContentsMargins(32, 20, 32, 24);
    row_->addWidget(history);
    row_->addWidget(middle_, 1);
    row_->addWidget(resources);
    for (QScrollArea* c : columns_) {
      // Undoes the limits of the stacked form. The chat below needs both its minimum and its
      // maximum released, because setFixedHeight had set the two together.
      c->setFixedWidth(300);
      c->setMinimumHeight(0);
    }
    middle_->setMinimumHeight(0);
    middle_->setMaximumHeight(QWIDGETSIZE_MAX);
    return;
  }
  // Tablet and mobile: the chat, then the resources, then the history, one under another.
  const int side = type == ScreenType::tablet ? 24 : 16;
  row_->setDirection(QBoxLayout::TopToBottom);
  row_->setContentsMargins(side, 16, side, 32);
  row_->addWidget(middle_);
  row_->addWidget(resources);
  row_->addWidget(history);
  // In a stack inside a scrolling page there is no spare height to share out, so the chat gets a
  // definite one.
  middle_->setFixedHeight(550);
  for (QScrollArea* c : columns_) {
    // setFixedWidth had set minimum and maximum alike; both are released so that the panel can
    // fill the page's width.
    c->setMinimumWidth(0);
    c->setMaximumWidth(QWIDGETSIZE_MAX);
    // Makes the panel as tall as its content at this moment, so that the page scrolls rather than
    // a small area inside it.
    c->setMinimumHeight(c->widget()->sizeHint().height());
  }
  // The page's scroll area sizes the content by its new minimum only once the layout has run.
  row_->activate();
  if (QWidget* content = row_->parentWidget()) content->updateGeometry();
}

// The language is stored before anything is redrawn, since the build and render methods read
// language_. The chat gets the context before the fit, which measures the chat's minimum width.
void DashboardCopilotTab::applyContext(const ScreenContext& context) {
  context_ = context;
  language_ = context.language;
  if (chat_) chat_->applyContext(context);
  buildTexts();
  renderHistory();
  renderResources();
  // Another language is another width of the chat's tool row.
  if (isVisible()) fitLayout();
}

void DashboardCopilotTab::buildTexts() {
  const Language l = language_;
  historyTitle_->setText(qs(kHistory.in(l)));
  templatesTitle_->setText(qs(kTemplatesTitle.in(l)));
  for (std::size_t i = 0; i < templates_.size(); ++i) templates_[i]->setText(qs(kTemplates[i].title.in(l)));
  resourceTitle_->setText(qs(kResourceControl.in(l)));
  paceTitle_->setText(qs(kPace.in(l)));
  frequencyTitle_->setText(qs(kFrequency.in(l)));
  slow_->setText(qs(kSlow.in(l)));
  realTime_->setText(qs(kRealTime.in(l)));
  monitoringTitle_->setText(qs(kLiveMonitoring.in(l)));
  brokerQuestion_->setText(qs(kAskBroker.in(l)));
}

// Rebuilds the rows from history_, where no value means the list is still awaited and an empty
// list means there are no strategies.
void DashboardCopilotTab::renderHistory() {
  clear(historyRows_);
  const Language l = language_;
  if (!history_ || history_->empty()) {
    // Created without a parent; adding it to the layout gives it one, and with it an owner.
    auto* empty = new QLabel(qs((history_ ? kNoStrategies : kLoading).in(l)));
    empty->setObjectName(QStringLiteral("copilotHistoryEmpty"));
    historyRows_->addWidget(empty);
    return;
  }
  // Caps the rows at kHistoryShown, in the order the list arrived.
  const std::size_t shown = std::min<std::size_t>(history_->size(), kHistoryShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const StrategyModel& s = (*history_)[i];
    auto* item = new QPushButton;
    item->setObjectName(QStringLiteral("copilotHistoryItem"));
    // A missing description and an empty one are treated alike, so the second line of the button
    // is not left blank.
    const std::string description = s.description() && !s.description()->empty() ? *s.description()
                                                                                   : kNoDescription.str(l);
    item->setText(qs(s.name() + "  [" + statusWord(s.status()).str(l) + "]\n" + description));
    item->setProperty("strategyId", qs(s.id()));
    // Captures a copy of the id: s refers into history_, which can be replaced while the button
    // exists.
    connect(item, &QPushButton::clicked, this, [this, id = s.id()] { openStrategy(id); });
    historyRows_->addWidget(item);
  }
}

// Draws the settings and the monitoring list from the controller's phase. Until it is loaded the
// controls are hidden and a line shows the loading text or the error.
void DashboardCopilotTab::renderResources() {
  const Language l = language_;
  const bool failed = resources_.phase() == CopilotResourcesController::Phase::failed;
  const bool loaded = resources_.phase() == CopilotResourcesController::Phase::loaded;
  resourcesState_->setVisible(!loaded);
  resourcesState_->setText(failed ? qs(resources_.loadError()) : qs(kLoading.in(l)));
  for (QWidget* w : std::initializer_list<QWidget*>{paceTitle_, pace_, frequencyTitle_, frequency_, slow_, realTime_}) {
    w->setVisible(loaded);
  }
  // Both controls are locked while a write is under way, so the user cannot start a second one
  // from here.
  pace_->setEnabled(!resources_.writing());
  frequency_->setEnabled(!resources_.writing());
  pace_->setChecked(resources_.paceShown());
  // Leaves the slider alone during a drag, or a redraw would pull it from under the pointer.
  // Rounding matters: 0.29 * 100 is slightly below 29 in floating point and a plain cast would
  // give 28.
  if (!frequency_->isSliderDown()) frequency_->setValue(static_cast<int>(std::lround(resources_.positionShown() * 100)));

  // Done before the early returns below, so that rows from an earlier load do not remain beside an
  // error or while loading.
  clear(monitoringRows_);
  if (failed) {
    monitoringRows_->addWidget(new QLabel(qs(resources_.loadError())));
    return;
  }
  if (!loaded) return;
  const auto& running = resources_.running();
  if (running.empty()) {
    auto* none = new QLabel(qs(kNoLive.in(l)));
    none->setObjectName(QStringLiteral("copilotMonitoringEmpty"));
    monitoringRows_->addWidget(none);
    return;
  }
  const std::size_t shown = std::min<std::size_t>(running.size(), kMonitoredShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const StrategyByMarket& s = running[i];
    std::string text = s.name();
    // The provider is added only for an AI manager that is switched on: a provider "abc" gives
    // "name  [ABC]  Active".
    if (s.aiManager() && s.aiManager()->isEnabled()) {
      std::string model = s.aiManager()->provider();
      // The cast to unsigned char is required: toupper is undefined for negative values, which
      // bytes of non-ASCII text can be where char is signed.
      for (char& c : model) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      text += "  [" + model + "]";
    }
    auto* item = new QLabel(qs(text + "  " + kActive.str(l)));
    item->setObjectName(QStringLiteral("copilotMonitoringItem"));
    monitoringRows_->addWidget(item);
  }
}

// Sends nothing and shows no message when there is no send hook or the chat is busy. Without a
// chatBusy hook the chat counts as free.
void DashboardCopilotTab::sendTemplate(std::size_t index) {
  if (index >= kTemplates.size() || !deps_.send) return;
  if (deps_.chatBusy && deps_.chatBusy()) return;
  deps_.send(kTemplates[index].prompt.str(language_));
  showMessage(kTemplateSent.str(language_), false);
}

// One failed write is enough to mark the whole report as a failure, even if others were written.
void DashboardCopilotTab::report(const CopilotWriteReport& r) {
  showMessage(copilotReportText(r, language_), r.failed > 0);
}

// One label serves write reports and template notices; a text stays until the next one replaces
// it.
void DashboardCopilotTab::showMessage(const std::string& text, bool failure) {
  message_->setText(qs(text));
  message_->setProperty("failure", failure);
  message_->show();
}

// Fetches the full strategy, since the id is all that a history row or the chat hands over. If
// none comes back, nothing happens and the user stays on the tab.
void DashboardCopilotTab::openStrategy(const std::string& strategyId) {
  if (!deps_.fullStrategy) return;
  deps_.fullStrategy(strategyId, [this, alive = alive_](std::optional<StrategyByMarket> strategy) {
    if (!*alive || !strategy) return;
    // Runs before the broker is settled, so it takes place even if the user leaves the broker
    // question unanswered.
    if (deps_.attach) deps_.attach(strategy->epic(), strategy->id());
    const std::optional<SupportedBroker> broker =
        copilotStrategyBroker(*strategy, deps_.workspaceBroker ? deps_.workspaceBroker() : std::nullopt,
                              deps_.linkedBrokers ? deps_.linkedBrokers() : std::vector<SupportedBroker>{});
    if (broker) return open(*strategy, *broker);
    askBroker(*strategy);
  });
}

// Offers one button for each implemented broker. Clearing first means that a question about a
// second strategy replaces the one still open for the first.
void DashboardCopilotTab::askBroker(const StrategyByMarket& strategy) {
  clear(brokerButtons_);
  for (const BrokerListingEntry& entry : brokerListing()) {
    if (!entry.implemented) continue;
    auto* button = new QPushButton(qs(displayName(entry.broker)), brokerChoice_);
    button->setObjectName(QStringLiteral("copilotBroker_") + qs(enumName(entry.broker)));
    // Captures the strategy by value: the reference belongs to the fetch reply and is gone when
    // the button is clicked.
    connect(button, &QPushButton::clicked, this, [this, strategy, broker = entry.broker] {
      // Closed before navigating, so the question is not still open when the user returns to the
      // tab.
      brokerChoice_->hide();
      open(strategy, broker);
    });
    brokerButtons_->addWidget(button);
  }
  brokerChoice_->show();
}

// Both ways of settling the broker end here; without a go hook the call does nothing.
void DashboardCopilotTab::open(const StrategyByMarket& strategy, SupportedBroker broker) {
  if (deps_.go) deps_.go(copilotBuilderLocation(strategy, broker));
}

}  // namespace zedevid
