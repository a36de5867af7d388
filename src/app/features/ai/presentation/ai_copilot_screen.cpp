/*
 * Shows the copilot conversation as painted bubbles above a prompt, an engine picker and the
 * import actions. The list model reads messages straight from the chat controller and keeps just
 * the row count it has announced, while the delegate paints bubbles and buttons and finds clicks
 * by computing the same rectangles again. Changes in the chat, the send gate and the key store all
 * end in render(), which rewrites texts, visibility and enabled states from the current state. A
 * prompt goes through send(), which checks for a running request, blank text and the gate before
 * the controller gets it.
 */
#include "app/features/ai/presentation/ai_copilot_screen.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/flow_layout.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/ai/application/ai_chat_controller.h"
#include "app/features/ai/application/ai_engine_choice.h"
#include "app/features/ai/presentation/pine_script_import_dialog.h"
#include "app/features/ai/presentation/youtube_import_dialog.h"
#include "app/features/ai/application/youtube_import.h"
#include "app/features/ai/data/ai_keys.h"
#include "domain/models/ai/ai_model_catalog.h"

namespace zedevid {

namespace {

inline constexpr Tr kCopilotTitle{"AI Copilot", "Copilote IA", "ИИ-копилот"};
inline constexpr Tr kOpenInBuilder{"Open Strategy in Builder", "Ouvrir la stratégie dans le créateur",
                                   "Открыть стратегию в конструкторе"};
inline constexpr Tr kPromptHint{"Describe your logic changes...", "Décrivez vos modifications logiques...",
                                "Опишите изменения в логике..."};
inline constexpr Tr kSend{"Send", "Envoyer", "Отправить"};
// <n> follows, then kWaitEnd.
inline constexpr Tr kWaitStart{"Rate limit: Please wait ", "Limite de débit : Veuillez patienter ", "Ограничение частоты: подождите "};
inline constexpr Tr kWaitEnd{"s...", "s...", "с..."};
inline constexpr Tr kSecondsShort{"s", "s", "с"};
inline constexpr Tr kCancelWait{"Cancel", "Annuler", "Отменить"};
inline constexpr Tr kThinking{"The AI is working on your request...", "L'IA traite votre demande...",
                              "ИИ обрабатывает ваш запрос..."};
inline constexpr Tr kNoKey{
    "The copilot works with your own AI provider key. Add one to start: it stays on this computer and travels only "
    "with your requests.",
    "Le copilote utilise votre propre clé de fournisseur d'IA. Ajoutez-en une pour commencer : elle reste sur cet "
    "ordinateur et ne voyage qu'avec vos requêtes.",
    "Копилот работает с вашим собственным ключом провайдера ИИ. Добавьте его, чтобы начать: он остаётся на этом "
    "компьютере и передаётся только вместе с вашими запросами."};
inline constexpr Tr kAddKey{"Add API Key", "Ajouter une clé API", "Добавить API-ключ"};
inline constexpr Tr kKeys{"API Keys", "Clés API", "API-ключи"};
inline constexpr Tr kEngine{"Engine: ", "Moteur : ", "Движок: "};
inline constexpr Tr kEfficiency{"Efficiency Active", "Efficacité active", "Оптимизация активна"};
inline constexpr Tr kAttach{"ATTACH DATA", "JOINDRE DES DONNÉES", "ПРИКРЕПИТЬ ДАННЫЕ"};
inline constexpr Tr kChart{"CHART", "GRAPHIQUE", "ГРАФИК"};
inline constexpr Tr kComingSoon{"Coming soon", "Bientôt disponible", "Скоро будет доступно"};

// Measuring, painting and hit testing all build on these two sizes, so the rows stay as tall as
// what is drawn in them.
constexpr int kPad = 10;
constexpr int kButtonHeight = 30;

// Three quarters of the row but at least 200: a row of 400 gives 300, a row of 240 gives 200
// instead of 180.
int bubbleWidth(const QRect& row) { return std::max(200, row.width() * 3 / 4); }

// Where the wrapped text goes, without the bubble's own padding. In a row of 400 starting at 0 the
// text may take 300 - 20 = 280; a text 100 wide starts at 20 for the AI and at 399 - 10 - 100 - 10
// = 279 for the user. The row's height is not used, so sizeHint can call this before the height is
// known.
QRect textRect(const QRect& row, const QString& text, bool mine, const QFont& font) {
  const int width = bubbleWidth(row) - 2 * kPad;
  const QFontMetrics metrics(font);
  const QRect bound = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
  const int w = std::min(width, bound.width());
  const int x = mine ? row.right() - kPad - w - kPad : row.left() + kPad + kPad;
  return QRect(x, row.top() + kPad + kPad / 2, w, bound.height());
}

}  // namespace

// Messages already in the chat count as rows from the start, so the view shows them without an
// insert signal.
ChatMessagesModel::ChatMessagesModel(AiChatController& chat, QObject* parent) : QAbstractListModel(parent), chat_(chat) {
  rows_ = static_cast<int>(chat_.messages().size());
}

// Answers with the announced count, not the chat's live size: a view must not see new rows before
// beginInsertRows has told it of them. A valid parent has no children, as the list is flat.
int ChatMessagesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant ChatMessagesModel::data(const QModelIndex& index, int role) const {
  // Checked against the live list, since the chat may have become shorter before refresh() brings
  // rows_ up to date.
  if (!index.isValid() || index.row() >= static_cast<int>(chat_.messages().size())) return {};
  const ChatMessage& m = chat_.messages()[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: return qs(m.text);
    case roleRole: return qs(m.role);
    case strategyIdRole: return m.strategyId ? qs(*m.strategyId) : QString();
    case timeRole: {
      const DateTime local = m.timestamp.toLocal();
      // Both parts are padded to two digits, so five past nine reads "09:05" in local time.
      return QStringLiteral("%1:%2").arg(local.hour(), 2, 10, QLatin1Char('0')).arg(local.minute(), 2, 10, QLatin1Char('0'));
    }
    case modelRole: return m.model ? qs(*m.model) : QString();
    default: return {};
  }
}

// Brings the view up to date after the chat changed. Growing from 3 rows to 5 reports rows 0 and 2
// as changed and inserts rows 3 to 4. With an equal or smaller count there is no telling which
// rows differ, so the model is reset.
void ChatMessagesModel::refresh() {
  const int now = static_cast<int>(chat_.messages().size());
  if (now > rows_) {
    // Of the earlier rows only the greeting (it follows the language) and the former last one may
    // have changed; telling the view about all of them made it measure every row on each append.
    if (rows_ > 0) dataChanged(index(0), index(0));
    if (rows_ > 1) dataChanged(index(rows_ - 1), index(rows_ - 1));
    beginInsertRows({}, rows_, now - 1);
    // Raised between the begin and end calls, as Qt expects the model to take its new size there.
    rows_ = now;
    endInsertRows();
  } else {
    beginResetModel();
    rows_ = now;
    endResetModel();
  }
}

ChatMessageDelegate::ChatMessageDelegate(std::function<void(const std::string&)> open, QObject* parent)
    : QStyledItemDelegate(parent), open_(std::move(open)) {}

// The button's place under the text, between 220 and 280 wide: a row of 320 gives 240 - 20 = 220,
// a row of 400 gives 280. Painting and click handling both ask here, so the clickable area is the
// drawn one.
QRect ChatMessageDelegate::buttonRect(const QRect& row, const QString& text, bool mine, const QFont& font) {
  const QRect t = textRect(row, text, mine, font);
  const int w = std::max(220, std::min(bubbleWidth(row) - 2 * kPad, 280));
  return QRect(t.left(), t.bottom() + kPad, w, kButtonHeight);
}

// Measures the same layout that paint() draws. Wrapping text is costly and views ask for sizes
// often, so results are cached.
QSize ChatMessageDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QString text = index.data(Qt::DisplayRole).toString();
  const bool mine = index.data(ChatMessagesModel::roleRole).toString() == QStringLiteral("user");
  const bool hasStrategy = !buttonLabel(index).isEmpty();
  const QRect row(0, 0, std::max(320, option.rect.width()), 0);
  // The key holds everything the size depends on: width, side, button and its label, font and
  // text. A new input to the height has to be added here too, or stale sizes come back.
  const QString key = QString::number(row.width()) + QLatin1Char(mine ? 'u' : 'm') + QLatin1Char(hasStrategy ? 's' : '-') +
                      buttonLabel(index) +
                      option.font.key() + QChar(0x1F) + text;
  if (const auto hit = sizes_.constFind(key); hit != sizes_.constEnd()) return *hit;
  const QRect t = textRect(row, text, mine, option.font);
  // With text 34 high and a font line of 17 this is 34 + 30 + 17 = 81. A button adds 40, and the
  // gap to the next bubble another 10, so 131 in all.
  int height = t.height() + 3 * kPad + QFontMetrics(option.font).height();
  if (hasStrategy) height += kButtonHeight + kPad;
  const QSize size(row.width(), height + kPad);
  // Each new width adds entries of its own while the pane is resized, so the cache is emptied once
  // it has grown past 8192.
  if (sizes_.size() > 8192) sizes_.clear();
  sizes_.insert(key, size);
  return size;
}

void ChatMessageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QString text = index.data(Qt::DisplayRole).toString();
  const bool mine = index.data(ChatMessagesModel::roleRole).toString() == QStringLiteral("user");
  const QString label = buttonLabel(index);
  const bool hasStrategy = !label.isEmpty();
  const QPalette& palette = option.palette;
  // The view uses one painter for many rows; without the matching restore() this row's pen, font
  // and hint would carry over to the next.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect t = textRect(option.rect, text, mine, option.font);
  // Grows the text's rectangle by the padding and, at the bottom, by one line for the time.
  QRect bubble = t.adjusted(-kPad, -kPad / 2, kPad, kPad / 2 + QFontMetrics(option.font).height());
  if (hasStrategy) bubble.setBottom(bubble.bottom() + kButtonHeight + kPad);
  // A short text makes a narrow bubble, so it is widened until the button fits with its padding.
  if (hasStrategy) bubble.setRight(std::max(bubble.right(), buttonRect(option.rect, text, mine, option.font).right() + kPad));
  QPainterPath path;
  path.addRoundedRect(bubble, 10, 10);
  const QColor fill = mine ? palette.color(QPalette::Highlight) : palette.color(QPalette::AlternateBase);
  painter->fillPath(path, fill);
  painter->setPen(mine ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
  painter->setFont(option.font);
  painter->drawText(t, Qt::TextWordWrap, text);
  QFont small = option.font;
  // pointSizeF() is -1 for a font set in pixels; the lower bound keeps the size valid in that case
  // too.
  small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
  painter->setFont(small);
  const QString time = index.data(ChatMessagesModel::timeRole).toString();
  // Placed from the bubble's bottom upwards. This holds while there is no button; with one, the
  // time still stands on the last line, beneath it.
  painter->drawText(QRect(t.left(), bubble.bottom() - QFontMetrics(option.font).height() - kPad / 2, t.width(),
                          QFontMetrics(option.font).height()),
                    mine ? Qt::AlignRight : Qt::AlignLeft, time);
  if (hasStrategy) {
    const QRect b = buttonRect(option.rect, text, mine, option.font);
    QPainterPath button;
    button.addRoundedRect(b, 6, 6);
    painter->fillPath(button, palette.color(QPalette::Button));
    painter->setPen(palette.color(QPalette::ButtonText));
    painter->setFont(option.font);
    painter->drawText(b, Qt::AlignCenter, label);
  }
  painter->restore();
}

// Turns a mouse release on the painted button into a press. There is no real button widget, so the
// rectangle is worked out again from the row, text and font. Returning false leaves the event to
// the view.
bool ChatMessageDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
  if (event->type() != QEvent::MouseButtonRelease) return false;
  if (buttonLabel(index).isEmpty()) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const QString text = index.data(Qt::DisplayRole).toString();
  const bool mine = index.data(ChatMessagesModel::roleRole).toString() == QStringLiteral("user");
  if (!buttonRect(option.rect, text, mine, option.font).contains(mouse->position().toPoint())) return false;
  pressButton(index);
  return true;
}

// Lets the host take over which rows have a button and what it does; the strategy id is then no
// longer consulted here. Measured sizes are dropped because a button changes a row's height.
void ChatMessageDelegate::setButtons(std::function<QString(const QModelIndex&)> label, std::function<void(const QModelIndex&)> press) {
  label_ = std::move(label);
  press_ = std::move(press);
  sizes_.clear();
}

// An empty label means no button. Measuring, painting and clicking all go by this one answer.
QString ChatMessageDelegate::buttonLabel(const QModelIndex& index) const {
  if (label_) return label_(index);
  return index.data(ChatMessagesModel::strategyIdRole).toString().isEmpty() ? QString() : qs(kOpenInBuilder.in(language_));
}

// The host's handler replaces the default, which opens the message's strategy and does nothing
// without an id or an open callback.
void ChatMessageDelegate::pressButton(const QModelIndex& index) {
  if (press_) return press_(index);
  const QString id = index.data(ChatMessagesModel::strategyIdRole).toString();
  if (!id.isEmpty() && open_) open_(toStd(id));
}

// Builds the widgets first, then the connections, the gate and the listeners, and last fills the
// picker and renders. Widgets, model and delegate get a Qt parent, which deletes them with the
// screen.
AiCopilotScreen::AiCopilotScreen(AiCopilotDeps deps, QWidget* parent) : Screen(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("aiCopilot"));
  auto* column = new QVBoxLayout(this);
  auto* header = new QHBoxLayout;
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("aiCopilotTitle"));
  applyTextStyle(title_, TextStyle::panelTitle);
  header->addWidget(title_);
  header->addStretch(1);
  keysButton_ = new QPushButton(this);
  keysButton_->setObjectName(QStringLiteral("aiCopilotKeys"));
  keysButton_->setFlat(true);
  header->addWidget(keysButton_);
  column->addLayout(header);

  noKey_ = new QWidget(this);
  noKey_->setObjectName(QStringLiteral("aiCopilotNoKey"));
  auto* noKeyColumn = new QVBoxLayout(noKey_);
  noKeyText_ = new QLabel(noKey_);
  noKeyText_->setWordWrap(true);
  applyTextStyle(noKeyText_, TextStyle::descriptionText);
  addKey_ = new QPushButton(noKey_);
  addKey_->setObjectName(QStringLiteral("aiCopilotAddKey"));
  noKeyColumn->addWidget(noKeyText_);
  noKeyColumn->addWidget(addKey_, 0, Qt::AlignLeft);
  noKeyColumn->addStretch(1);
  column->addWidget(noKey_, 1);

  model_ = new ChatMessagesModel(*deps_.chat, this);
  delegate_ = new ChatMessageDelegate(deps_.openStrategy, this);
  // Without this callback the delegate keeps its own rule: a button for messages that carry a
  // strategy id.
  if (deps_.messageButton) {
    // The host decides which messages get a button and what it does.
    AiChatController* chat = deps_.chat.get();
    // Looks the message up again on each call instead of keeping a pointer, which could dangle
    // once the chat's list grows. A row beyond the list gives nullptr, hence no label and no
    // press.
    auto message = [chat](const QModelIndex& index) -> const ChatMessage* {
      const auto row = static_cast<std::size_t>(index.row());
      return index.isValid() && row < chat->messages().size() ? &chat->messages()[row] : nullptr;
    };
    delegate_->setButtons(
        [this, message](const QModelIndex& index) {
          const ChatMessage* m = message(index);
          return m ? qs(deps_.messageButton(*m, context_.language)) : QString();
        },
        [this, message](const QModelIndex& index) {
          const ChatMessage* m = message(index);
          if (m && deps_.pressMessageButton) deps_.pressMessageButton(*m);
        });
  }
  list_ = new QListView(this);
  list_->setObjectName(QStringLiteral("aiConversation"));
  list_->setModel(model_);
  list_->setItemDelegate(delegate_);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Bubble width and wrapping follow the pane, so the rows have to be laid out again when it is
  // resized.
  list_->setResizeMode(QListView::Adjust);
  // Heights differ with text and button; uniform sizes would let the view apply one row's height
  // to the others.
  list_->setUniformItemSizes(false);
  list_->setWordWrap(true);
  column->addWidget(list_, 1);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("aiCopilotStatus"));
  applyTextStyle(status_, TextStyle::captionText);
  column->addWidget(status_);

  // The input area: the cost line, the prompt with its send button, then the import actions and
  // the engine picker.
  // The cost and the efficiency mark, apart on one line, or one under the other in a narrow pane.
  auto* costLine = new QWidget(this);
  costLine->setObjectName(QStringLiteral("aiCostLine"));
  auto* costRow = new FlowLayout(costLine, 8, 2);
  costRow->setPushLastApart(true);
  cost_ = new QLabel(this);
  cost_->setObjectName(QStringLiteral("aiCostEstimate"));
  applyTextStyle(cost_, TextStyle::monoCaption);
  efficiency_ = new QLabel(this);
  efficiency_->setObjectName(QStringLiteral("aiEfficiency"));
  applyTextStyle(efficiency_, TextStyle::captionText);
  costRow->addWidget(cost_);
  costRow->addWidget(efficiency_);
  column->addWidget(costLine);
  auto* input = new QHBoxLayout;
  prompt_ = new QLineEdit(this);
  prompt_->setObjectName(QStringLiteral("aiPrompt"));
  input->addWidget(prompt_, 1);
  send_ = new QPushButton(this);
  send_->setObjectName(QStringLiteral("aiSend"));
  input->addWidget(send_);
  // Shown while a reply is awaited: the wait can be given up.
  cancel_ = new QPushButton(this);
  cancel_->setObjectName(QStringLiteral("aiCancel"));
  // Hidden until render() finds a request that can be cancelled.
  cancel_->hide();
  input->addWidget(cancel_);
  column->addLayout(input);
  actions_ = new QWidget(this);
  actions_->setObjectName(QStringLiteral("aiActions"));
  // The buttons and the engine picker wrap onto a second line in a narrow pane rather than run
  // past its edge.
  auto* actionRow = new FlowLayout(actions_, 4, 2);
  attach_ = new QPushButton(actions_);
  attach_->setObjectName(QStringLiteral("aiAttachData"));
  chart_ = new QPushButton(actions_);
  chart_->setObjectName(QStringLiteral("aiChart"));
  youtube_ = new QPushButton(QStringLiteral("YOUTUBE"), actions_);
  youtube_->setObjectName(QStringLiteral("aiYoutube"));
  pine_ = new QPushButton(QStringLiteral("PINESCRIPT"), actions_);
  pine_->setObjectName(QStringLiteral("aiPineScript"));
  for (auto* b : {attach_, chart_, youtube_, pine_}) {
    b->setFlat(true);
    actionRow->addWidget(b);
  }
  // The dot, the label and the picker move as one.
  auto* engineGroup = new QWidget(actions_);
  engineGroup->setObjectName(QStringLiteral("aiEngineGroup"));
  auto* engineRow = new QHBoxLayout(engineGroup);
  engineRow->setContentsMargins(0, 0, 0, 0);
  engineRow->setSpacing(4);
  engineLabel_ = new QLabel(engineGroup);
  engineLabel_->setObjectName(QStringLiteral("aiEngineLabel"));
  engineRow->addWidget(engineLabel_);
  engine_ = new QComboBox(engineGroup);
  engine_->setObjectName(QStringLiteral("aiEngine"));
  engine_->setMaximumWidth(150);
  // Long model ids are cut in the closed picker; the list shows them whole.
  engine_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  engine_->setMinimumContentsLength(10);
  engineRow->addWidget(engine_);
  actionRow->addWidget(engineGroup);
  column->addWidget(actions_);

  // Has to stand before fillModels() below, which uses the engine choice without checking it.
  if (!deps_.engine) deps_.engine = std::make_shared<SelectedAiEngine>();
  connect(send_, &QPushButton::clicked, this, [this] { send(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { deps_.chat->cancel(); });
  // Typing changes the cost estimate. render() does not set the prompt's text, so this cannot
  // loop.
  connect(prompt_, &QLineEdit::textChanged, this, [this] { render(); });
  // activated is sent for the user's picks, not for setCurrentIndex(), so refilling the picker
  // does not come through here. The estimate depends on the engine, hence the render.
  connect(engine_, &QComboBox::activated, this, [this](int index) {
    deps_.engine->updateEngine(toStd(engine_->itemText(index)));
    render();
  });
  connect(youtube_, &QPushButton::clicked, this, [this] { openYoutubeImport(); });
  connect(pine_, &QPushButton::clicked, this, [this] { openPineScript(); });
  connect(attach_, &QPushButton::clicked, this, [this] { showNote(qs(kComingSoon.in(context_.language)), false); });
  connect(chart_, &QPushButton::clicked, this, [this] { showNote(qs(kComingSoon.in(context_.language)), false); });
  // Enter takes the same path as the button and so meets the same checks.
  connect(prompt_, &QLineEdit::returnPressed, this, [this] { send(); });
  const auto openKeys = [this] {
    if (deps_.openKeyDialog) deps_.openKeyDialog(window(), context_);
  };
  connect(addKey_, &QPushButton::clicked, this, openKeys);
  connect(keysButton_, &QPushButton::clicked, this, openKeys);
  // render() reads the countdown from the gate, so the gate has to exist before the first render
  // at the end of this constructor.
  gate_ = std::make_unique<ChatSendGate>(deps_.chat->loop());
  gateChanges_ = gate_->changes().listen([this](int) { render(); });
  chatChanges_ = deps_.chat->changes().listen([this](int) {
    // The order matters: the gate hears the newest message before render() reads its countdown,
    // and the model announces the new row before the list scrolls to it.
    if (!deps_.chat->messages().empty()) gate_->onMessage(deps_.chat->messages().back());
    model_->refresh();
    list_->scrollToBottom();
    render();
  });
  // Another key can mean another active provider, and with it another list of models.
  keyChanges_ = deps_.keys->changes().listen([this](int) {
    fillModels();
    render();
  });
  fillModels();
  render();
}

AiCopilotScreen::~AiCopilotScreen() = default;

void AiCopilotScreen::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  fitCostLine();
}

// Starts from the unbroken costText_ each time, so the estimate returns to one line when the pane
// widens again.
void AiCopilotScreen::fitCostLine() {
  // Too long for the pane on one line, the estimate puts its amount under its title.
  cost_->ensurePolished();
  const QMargins margins = layout()->contentsMargins();
  const int room = width() - margins.left() - margins.right();
  QString text = costText_;
  const int colon = text.indexOf(QStringLiteral(": "));
  // Swaps the blank after the first colon for a line break, so "Cost: 5" becomes "Cost:" above
  // "5".
  if (colon > 0 && cost_->fontMetrics().horizontalAdvance(text) > room) text.replace(colon + 1, 1, QLatin1Char('\n'));
  // Setting the text triggers a new layout, so an unchanged text is left alone during resizing.
  if (cost_->text() != text) cost_->setText(text);
}

// Refills the engine picker for the active provider and keeps the current choice if that provider
// offers it.
void AiCopilotScreen::fillModels() {
  AiKeysView view;
  view.keys = deps_.keys->allKeys();
  view.activeProvider = deps_.keys->activeProvider();
  const auto ids = availableAiModels(view.activeProvider);
  std::string selected = deps_.engine->resolve(view);
  // A pick the offered list does not hold gives way to the list's first model.
  if (std::find(ids.begin(), ids.end(), selected) == ids.end()) {
    // front() needs a list with at least one model, so availableAiModels has to offer one for
    // whichever provider is active. Storing the replacement keeps the engine choice in step with
    // the picker.
    selected = ids.front();
    deps_.engine->updateEngine(selected);
  }
  // Clearing and refilling moves the current index several times; blocked signals keep that from
  // looking like a choice.
  engine_->blockSignals(true);
  engine_->clear();
  for (const auto& id : ids) engine_->addItem(qs(id));
  // findText() gives -1 when the id is not found; the lower bound then selects the first row.
  engine_->setCurrentIndex(std::max(0, engine_->findText(qs(selected))));
  engine_->blockSignals(false);
}

// Connects the dialog to this screen through callbacks. Its send goes through send() and the
// checks there, while a locally imported strategy is handed to the chat directly and passes
// neither the prompt nor the gate.
void AiCopilotScreen::openPineScript() {
  PineScriptImportDeps pine;
  pine.setPrompt = [this](const std::string& prompt) { prompt_->setText(qs(prompt)); };
  pine.send = [this] { send(); };
  pine.importLocal = [this](const StrategyByMarket& strategy, const std::string& text, const std::vector<std::string>& leftOut) {
    deps_.chat->importLocalStrategy(strategy, text, std::nullopt, leftOut);
  };
  pine.notify = [this](const std::string& text) { showNote(qs(text), true); };
  showPineScriptImportDialog(window(), context_, std::move(pine));
}

void AiCopilotScreen::openYoutubeImport() {
  // A screen built without the window's import still answers, with the not-configured sentence.
  if (!deps_.youtubeImport) deps_.youtubeImport = std::make_shared<YoutubeImportController>(YoutubeImportDeps{});
  YoutubeImportDialogDeps youtube;
  youtube.controller = deps_.youtubeImport;
  // Fills the prompt but sends nothing; the user still presses send.
  youtube.setPrompt = [this](const std::string& prompt) { prompt_->setText(qs(prompt)); };
  youtube.notify = [this](const std::string& text) { showNote(qs(text), true); };
  showYoutubeImportDialog(window(), context_, std::move(youtube));
}

// Shares the status line with the waiting text, so a note shown during a request is replaced at
// the next render(). An empty style sheet brings back the normal colour.
void AiCopilotScreen::showNote(const QString& text, bool success) {
  status_->setText(text);
  status_->setStyleSheet(success ? QStringLiteral("color: #22c55e;") : QString());
}

void AiCopilotScreen::send() {
  if (deps_.chat->isLoading()) return;
  const std::string text = toStd(prompt_->text());
  if (QString::fromStdString(text).trimmed().isEmpty()) return;
  // Asked last, so a blank prompt or a request still running does not reach the gate.
  if (!gate_->accept()) return;
  // The text was copied above, because clearing empties the field and at once causes a render
  // through textChanged.
  prompt_->clear();
  // The active strategy is asked for at the moment of sending, so it is the one open now; without
  // the callback none goes along.
  deps_.chat->sendMessage(text, toStd(engine_->currentText()), deps_.activeStrategy ? deps_.activeStrategy() : std::nullopt);
}

void AiCopilotScreen::applyContext(const ScreenContext& context) {
  // Compared before context_ is overwritten, as the old language is gone afterwards.
  const bool languageChanged = context.language != context_.language;
  context_ = context;
  // Given to the delegate first, so rows measured or painted from here on use the new button
  // label. That label is part of the size key, so old sizes do not return.
  delegate_->setLanguage(context.language);
  if (languageChanged) deps_.chat->retranslate();
  render();
}

// Writes the whole visible state from the current context, chat, gate and keys, so it may be
// called at any time and repeatedly.
void AiCopilotScreen::render() {
  const Language l = context_.language;
  title_->setText(qs(kCopilotTitle.in(l)));
  keysButton_->setText(qs(kKeys.in(l)));
  noKeyText_->setText(qs(kNoKey.in(l)));
  addKey_->setText(qs(kAddKey.in(l)));
  engineLabel_->setText(QStringLiteral("\u25CF ") + qs(kEngine.in(l)));
  costText_ = qs(costEstimateText(static_cast<std::size_t>(prompt_->text().size()), toStd(engine_->currentText()), l));
  fitCostLine();
  efficiency_->setText(QStringLiteral("● ") + qs(kEfficiency.in(l)));
  efficiency_->setStyleSheet(QStringLiteral("color: #22c55e;"));
  attach_->setText(qs(kAttach.in(l)));
  chart_->setText(qs(kChart.in(l)));
  // With 12 seconds left the placeholder ends in "12s..." and the send button reads "12s"; at 0
  // both show their usual texts.
  const int wait = gate_->countdown();
  prompt_->setPlaceholderText(wait > 0 ? qs(kWaitStart.in(l)) + QString::number(wait) + qs(kWaitEnd.in(l))
                                       : qs(kPromptHint.in(l)));
  send_->setText(wait > 0 ? QString::number(wait) + qs(kSecondsShort.in(l)) : qs(kSend.in(l)));
  // Without an active provider the key notice takes the place of the conversation and the input
  // area.
  const bool hasKey = !deps_.keys->activeProviders().empty();
  noKey_->setVisible(!hasKey);
  list_->setVisible(hasKey);
  prompt_->setVisible(hasKey);
  send_->setVisible(hasKey);
  actions_->setVisible(hasKey);
  cost_->setVisible(hasKey);
  efficiency_->setVisible(hasKey);
  const bool loading = deps_.chat->isLoading();
  if (loading) {
    status_->setText(qs(kThinking.in(l)));
    status_->setStyleSheet(QString());
  } else if (status_->text() == qs(kThinking.in(l))) {
    // Cleared just when the waiting text is still there, so a note such as "Coming soon" survives
    // later renders.
    status_->clear();
  }
  prompt_->setEnabled(!loading && wait == 0);
  send_->setEnabled(!loading && wait == 0);
  cancel_->setText(qs(kCancelWait.in(l)));
  // Follows the controller's own answer rather than the loading flag.
  cancel_->setVisible(hasKey && deps_.chat->canCancel());
  // Button labels come from the language or the host, which can change without a signal from the
  // model, so the visible rows are repainted.
  list_->viewport()->update();
}

}  // namespace zedevid
