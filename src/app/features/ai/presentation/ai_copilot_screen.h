#pragma once

// The copilot conversation: the messages as a list view over the chat controller (the user's on the
// right, the assistant's on the left, each with its time; under a message that saved a strategy, the
// button that opens it in the builder), the prompt with the model picker and the send button, and,
// while the user has no provider key, the invitation to add one instead.

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QHash>
#include <functional>
#include <memory>
#include <string>

#include "app/core/widgets/screen.h"
#include "app/features/ai/application/ai_chat_controller.h"
#include "domain/core/subscription.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QWidget;

namespace zedevid {

class AiChatController;
class SelectedAiEngine;
class ChatSendGate;
class UserAiKeys;
class YoutubeImportController;

// The conversation's messages for a list view; rebuilt whole on each change of the conversation.
class ChatMessagesModel : public QAbstractListModel {
 public:
  enum Role { roleRole = Qt::UserRole + 1, strategyIdRole, timeRole, modelRole };
  explicit ChatMessagesModel(AiChatController& chat, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void refresh();

 private:
  AiChatController& chat_;
  int rows_ = 0;
};

class ChatMessageDelegate : public QStyledItemDelegate {
 public:
  ChatMessageDelegate(std::function<void(const std::string& strategyId)> open, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  void setLanguage(Language language) {
    language_ = language;
    sizes_.clear();
  }
  // A host's own buttons: the label of a row's button (empty: none) and what pressing it does.
  void setButtons(std::function<QString(const QModelIndex&)> label, std::function<void(const QModelIndex&)> press);
  QString buttonLabel(const QModelIndex& index) const;
  void pressButton(const QModelIndex& index);
  // Where a message's "Open Strategy in Builder" button stands within its row.
  static QRect buttonRect(const QRect& row, const QString& text, bool mine, const QFont& font);

 private:
  // Heights by text, role, width and font: the list lays out every row again when one is added,
  // and shaping 500 wrapped texts took most of an append.
  mutable QHash<QString, QSize> sizes_;
  std::function<void(const std::string&)> open_;
  std::function<QString(const QModelIndex&)> label_;
  std::function<void(const QModelIndex&)> press_;
  Language language_ = Language::en;
};

struct AiCopilotDeps {
  std::shared_ptr<AiChatController> chat;
  UserAiKeys* keys = nullptr;
  // Opens "/strategy-builder?strategyId=<id>".
  std::function<void(const std::string& strategyId)> openStrategy;
  std::function<void(QWidget* host, const ScreenContext& context)> openKeyDialog;
  // The user's model pick, shared by every copilot of the window; none keeps one per screen.
  std::shared_ptr<SelectedAiEngine> engine;
  // The window's video import for the "YOUTUBE" button; none: the button says it is not configured.
  std::shared_ptr<YoutubeImportController> youtubeImport;
  // A host of the chat (the workspace) may name each message's button (empty: none) and handle it,
  // and give the strategy a message is about.
  std::function<std::string(const ChatMessage& message, Language language)> messageButton;
  std::function<void(const ChatMessage& message)> pressMessageButton;
  std::function<std::optional<StrategyByMarket>()> activeStrategy;
};

class AiCopilotScreen : public Screen {
 public:
  explicit AiCopilotScreen(AiCopilotDeps deps, QWidget* parent = nullptr);
  ~AiCopilotScreen() override;
  void applyContext(const ScreenContext& context) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render();
  void fitCostLine();
  void send();
  void fillModels();
  void openPineScript();
  void openYoutubeImport();
  void showNote(const QString& text, bool success);

  AiCopilotDeps deps_;
  ScreenContext context_;
  Subscription chatChanges_;
  Subscription keyChanges_;
  Subscription gateChanges_;
  std::unique_ptr<ChatSendGate> gate_;
  ChatMessagesModel* model_;
  ChatMessageDelegate* delegate_;
  QLabel* title_;
  QWidget* noKey_;
  QLabel* noKeyText_;
  QPushButton* addKey_;
  QListView* list_;
  QLabel* status_;
  QLineEdit* prompt_;
  QComboBox* engine_;
  QPushButton* send_;
  QPushButton* cancel_;
  QPushButton* keysButton_;
  QLabel* cost_;
  QString costText_;
  QLabel* efficiency_;
  QWidget* actions_;
  QPushButton* attach_;
  QPushButton* chart_;
  QPushButton* youtube_;
  QPushButton* pine_;
  QLabel* engineLabel_;
};

}  // namespace zedevid
