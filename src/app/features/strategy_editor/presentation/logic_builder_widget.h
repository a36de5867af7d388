#pragma once

// The editor of one composite condition: its name, a live preview with the rule's validation, the
// expression as a row of blocks (tap to edit, close mark to delete, drag to reorder) and a panel
// that appends operators and starting conditions, by tap or by dragging a button into the row.
// Every change is reported at once; the owner keeps the latest value.
//
// A dragged block dropped on another block takes its place; dropped inside the builder but outside
// the expression area it is deleted; released anywhere else, or cancelled with Escape, it stays.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/widgets/screen.h"
#include "app/features/strategy_editor/application/logic_builder_model.h"
#include "app/features/strategy_editor/domain/strategy_templates.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zedevid {

class TradeController;

// The dialogs the builder opens; each answers a value or nothing. An unset one is not offered.
struct LogicBuilderDialogs {
  std::function<std::optional<AtomicConditionsString>(QWidget* parent)> selectCondition;
  std::function<std::optional<AtomicConditionsString>(QWidget* parent, const AtomicConditionsString&)> editCompare;
  std::function<std::optional<AtomicConditionsString>(QWidget* parent, const AtomicConditionsString&,
                                                      const std::string& compositeName)>
      editAtomic;
  std::function<std::optional<CompositeConditionString>(QWidget* parent, const CompositeConditionString&)> editSettings;
  std::function<std::optional<CompositeConditionTemplateItem>(QWidget* parent, Language)> pickTemplate;
};

// The drag payloads of the builder.
inline constexpr const char* kLogicTokenMime = "application/x-zedevid-logic-token";
inline constexpr const char* kLogicBlockMime = "application/x-zedevid-logic-block";

class LogicBuilderWidget : public Screen {
 public:
  LogicBuilderWidget(const TradeController* engine, CompositeConditionString composite,
                     std::function<void(const CompositeConditionString&)> changed, LogicBuilderDialogs dialogs,
                     QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;

  // A new composite from the owner; an equal one (an echo) changes nothing.
  void setComposite(const CompositeConditionString& composite);
  const LogicBuilderModel& model() const { return model_; }

  // The panel's tokens, in order: "(", ")", "AND", "OR", then the six starting conditions by key.
  static std::vector<std::string> panelTokens();
  // The payload of a panel token, appended as a tap would.
  void appendToken(const std::string& token);
  void tapBlock(const std::string& blockId);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  friend class LogicExpressionArea;
  friend class LogicBlockWidget;
  void render();
  void renderTexts();
  void startBlockDrag(const std::string& blockId, QWidget* source);
  void applyTemplate();
  void applySettings();
  void addCondition();
  std::optional<std::string> draggedBlockId_;

  const TradeController* engine_;
  LogicBuilderModel model_;
  LogicBuilderDialogs dialogs_;
  ScreenContext context_;
  QLineEdit* name_;
  QLabel* nameLabel_;
  QPushButton* templates_;
  QPushButton* settings_;
  QFrame* preview_;
  QLabel* previewHeader_;
  QLabel* badge_;
  QLabel* summary_;
  QLabel* message_;
  QLabel* explanation_;
  QWidget* area_;
  QLabel* emptyHint_;
  std::vector<QPushButton*> tokenButtons_;
  QPushButton* addCondition_;
  QPushButton* del_;
  QPushButton* clearAll_;
};

}  // namespace zedevid
