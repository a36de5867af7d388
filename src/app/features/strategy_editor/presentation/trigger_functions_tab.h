#pragma once

// The Trigger Functions tab: the edit-mode switch, one card per live trigger function (name,
// action type, target, its reasons with their composites) and, in edit mode, the add button. The
// tab follows the engine's announcements and keeps its cards by id, so a rebuild keeps a name
// being typed. A locked strategy shows edit mode off and nothing to edit. Also the width-adaptive
// switch row used here.

#include <QDialog>
#include <QFrame>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/strategy_editor/application/reason_actions.h"
#include "app/features/strategy_editor/domain/canvas_board_geometry.h"
#include "domain/core/event_loop.h"
#include "domain/core/subscription.h"
#include "domain/models/conditions/composite_condition_string.h"
#include "domain/models/conditions/trigger_function_string.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zedevid {

class CompositeCondition;
class Reason;
class TradeController;
struct TriggerFunction;

// A title and a switch, laid out by the row's width: the full tile, a compact row with the title
// cut short, or the bare switch with the title as its tooltip.
class ResponsiveSwitchRow : public QWidget {
 public:
  explicit ResponsiveSwitchRow(QWidget* parent = nullptr);
  void setTitle(const QString& title);
  void setChecked(bool checked);
  bool isChecked() const;
  void setSwitchEnabled(bool enabled);
  // Runs on the user's change only.
  void onToggled(std::function<void(bool)> callback) { toggled_ = std::move(callback); }
  SwitchRowLayout layoutClass() const { return layout_; }
  QCheckBox* switchBox() const { return switch_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyLayout();

  QString title_;
  SwitchRowLayout layout_ = SwitchRowLayout::tile;
  QHBoxLayout* row_;
  QLabel* label_;
  QCheckBox* switch_;
  std::function<void(bool)> toggled_;
};

// What the tab asks of its host: the composite dialog and the message line.
struct TriggerFunctionsHost {
  std::function<std::optional<CompositeConditionString>(QWidget* owner, const CompositeConditionString&)> editComposite;
  std::function<void(const std::string& text, bool isError)> showMessage;
};

class TriggerFunctionCard;

class TriggerFunctionsTab : public QWidget {
 public:
  TriggerFunctionsTab(ProviderContainer& container, TradeController& engine, std::string strategyId,
                      TriggerFunctionsHost host, QWidget* parent = nullptr);
  ~TriggerFunctionsTab() override;

  void applyContext(const ScreenContext& context);
  void setLocked(bool locked);
  void setEngineAlive(std::shared_ptr<int> token) { engineAlive_ = std::move(token); }
  bool effectiveEditMode() const;
  void refresh();
  EditorActionContext actionContext() const;
  ProviderContainer& container() { return container_; }
  TradeController& engine() { return engine_; }
  const std::string& strategyId() const { return strategyId_; }
  const TriggerFunctionsHost& host() const { return host_; }
  Language language() const { return context_.language; }

 private:
  void openAddDialog();

  ProviderContainer& container_;
  TradeController& engine_;
  std::string strategyId_;
  TriggerFunctionsHost host_;
  ScreenContext context_;
  bool locked_ = false;
  Subscription subscription_;
  Subscription statusSubscription_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::shared_ptr<int> engineAlive_;
  ResponsiveSwitchRow* editMode_;
  QVBoxLayout* cards_;
  QLabel* empty_;
  QPushButton* add_;
  std::map<std::string, TriggerFunctionCard*> byId_;
};

class TriggerReasonCard;

class TriggerFunctionCard : public QFrame {
 public:
  TriggerFunctionCard(TriggerFunctionsTab& tab, const TriggerFunction& triggerFunction, QWidget* parent);
  ~TriggerFunctionCard() override;
  void showTriggerFunction(const TriggerFunction& triggerFunction, bool editMode, Language language);

 private:
  void onNameChanged(const QString& text);
  void confirmDelete();

  TriggerFunctionsTab& tab_;
  std::string id_;
  std::string name_;
  EventLoop* loop_;
  std::optional<TimerId> nameTimer_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  QLabel* title_;
  QLineEdit* nameField_;
  QComboBox* type_;
  QLabel* action_;
  QLabel* target_;
  QPushButton* delete_;
  QPushButton* addReason_;
  QLabel* noReasons_;
  QVBoxLayout* reasons_;
  std::map<std::string, TriggerReasonCard*> byId_;
};

class TriggerCompositeRow;

class TriggerReasonCard : public QFrame {
 public:
  TriggerReasonCard(TriggerFunctionsTab& tab, std::string triggerFunctionId, const Reason& reason, QWidget* parent);
  ~TriggerReasonCard() override;
  void showReason(const Reason& reason, bool editMode, Language language);

 private:
  void onNameChanged(const QString& text);

  TriggerFunctionsTab& tab_;
  std::string triggerFunctionId_;
  std::string reasonId_;
  std::shared_ptr<const Reason> reason_;
  std::optional<bool> met_;
  EventLoop* loop_;
  std::optional<TimerId> nameTimer_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  QFrame* metBar_;
  QPushButton* remove_;
  QLabel* nameLabel_;
  QLineEdit* nameField_;
  QPushButton* addComposite_;
  QToolButton* expand_;
  QLabel* count_;
  QWidget* body_;
  ResponsiveSwitchRow* enable_;
  QComboBox* inversion_;
  QVBoxLayout* rows_;
  std::map<std::string, TriggerCompositeRow*> byId_;
};

// One composite of a trigger function's reason: a tap opens the composite dialog; in edit mode a
// drag towards the start past 40 % of the row asks to delete it.
class TriggerCompositeRow : public QFrame {
 public:
  TriggerCompositeRow(TriggerFunctionsTab& tab, std::string triggerFunctionId, std::string reasonId,
                      const CompositeCondition& composite, QWidget* parent);
  ~TriggerCompositeRow() override;
  void showComposite(const CompositeCondition& composite, bool met, bool editMode);
  bool showsStatusIcon() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void edit();
  void confirmDelete();
  void setOffset(int offset);

  TriggerFunctionsTab& tab_;
  std::string triggerFunctionId_;
  std::string reasonId_;
  std::string compositeId_;
  bool editMode_ = false;
  std::optional<bool> met_;
  std::optional<QPoint> pressAt_;
  int offset_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  QLabel* title_;
  QLabel* status_;
};

// "Add Trigger Function": a name and an action type, judged when "Add" is pressed.
class AddTriggerFunctionDialog : public QDialog {
 public:
  AddTriggerFunctionDialog(Language language, std::function<std::int64_t()> nowMs, QWidget* parent = nullptr);
  const std::optional<TriggerFunctionString>& result() const { return result_; }

 private:
  void tryAccept();

  Language language_;
  std::function<std::int64_t()> nowMs_;
  QLineEdit* name_;
  QComboBox* type_;
  QLabel* nameError_;
  QLabel* typeError_;
  std::optional<TriggerFunctionString> result_;
};

}  // namespace zedevid
