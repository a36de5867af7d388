#pragma once

// The Triggers tab: the toolbar (edit mode, default composites, enable all, invert all) over the
// buy, sell and close columns of reason cards. The columns sit side by side from 684 px, buy and
// sell over close from 452 px, and below that one column picked with the category pills, which
// take two or three rows when one row would cut their labels. Cards are kept by reason id and
// updated in place when the engine announces a change; a card or badge repaints its highlight only
// when its met flag flips. A locked strategy shows edit mode off and every control inert.

#include <QFrame>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/strategy_editor/application/reason_actions.h"
#include "domain/core/event_loop.h"
#include "domain/core/subscription.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace zedevid {

class BusyRing;
class ClampedLabel;

class Reason;
class TradeController;

// What the panel asks of its host: the composite dialog and the add controls of a reason, and the
// message line.
struct BuilderPanelHost {
  std::function<void(const std::string& reasonId, const std::string& compositeId)> editComposite;
  std::function<void(const std::string& reasonId)> addComposite;
  std::function<void(const std::string& reasonId)> addCompositeTemplate;
  // Whether a new composite of the reason is being saved (its add controls wait).
  std::function<bool(const std::string& reasonId)> addingComposite;
  std::function<void(const std::string& text, bool isError)> showMessage;
};

// The drag payload of a reason card.
inline constexpr const char* kReasonDragMime = "application/x-zedevid-reason";

class ReasonCard;
class ReasonColumn;
class StrategyCanvasBoard;

enum class ColumnsLayout { three, twoPlusOne, single };
// The layout of the columns at `width`.
ColumnsLayout columnsLayoutFor(int width);

class StrategyBuilderPanel : public QWidget {
 public:
  StrategyBuilderPanel(ProviderContainer& container, TradeController& engine, std::string strategyId,
                       BuilderPanelHost host, QWidget* parent = nullptr);
  ~StrategyBuilderPanel() override;

  void applyContext(const ScreenContext& context);
  void setLocked(bool locked);
  bool effectiveEditMode() const;
  ColumnsLayout columnsLayout() const { return layout_; }
  // The canvas board in place of the columns; each switch to it starts a fresh board.
  void setCanvasMode(bool on);
  bool canvasMode() const { return canvas_ != nullptr; }
  StrategyCanvasBoard* canvasBoard() const { return canvas_; }
  // The reason area follows the engine.
  void refresh();
  // The context every action of this panel reports through.
  EditorActionContext actionContext() const;
  ProviderContainer& container() { return container_; }
  TradeController& engine() { return engine_; }
  const std::string& strategyId() const { return strategyId_; }
  const BuilderPanelHost& host() const { return host_; }
  ReasonCategory activeCategory() const { return activeCategory_; }
  // Index of a reason among the engine's stored rows (names the composite controls); -1 when absent.
  int rowIndexOf(const std::string& reasonId) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void renderToolbar();
  void applyLayout(ColumnsLayout layout);
  // The category pills in as many equal columns as let each read whole.
  void arrangePills();
  void setReasonState(const AllReasonUpdateState& state);

  ProviderContainer& container_;
  TradeController& engine_;
  std::string strategyId_;
  BuilderPanelHost host_;
  ScreenContext context_;
  bool locked_ = false;
  bool reasonWithComposite_ = true;
  ReasonCategory activeCategory_ = ReasonCategory::buy;
  ColumnsLayout layout_ = ColumnsLayout::three;
  AllReasonUpdateState reasonState_;
  Subscription subscription_;
  Subscription hoverSubscription_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::shared_ptr<int> engineAlive_;
  QPushButton* editMode_;
  QPushButton* composites_;
  QPushButton* enableAll_;
  QPushButton* invertAll_;
  QWidget* pills_;
  std::map<ReasonCategory, QPushButton*> pillButtons_;
  QGridLayout* pillGrid_;
  int pillColumns_ = 0;
  static constexpr int kPillSpacing = 4;
  QGridLayout* grid_;
  std::map<ReasonCategory, ReasonColumn*> columns_;
  QPushButton* viewToggle_;
  QWidget* reasonArea_;
  StrategyCanvasBoard* canvas_ = nullptr;

 public:
  // The engine's lifetime as seen by pending actions; the host sets it.
  void setEngineAlive(std::shared_ptr<int> token) { engineAlive_ = std::move(token); }
};

class ReasonColumn : public QFrame {
 public:
  ReasonColumn(StrategyBuilderPanel& panel, ReasonCategory category, QWidget* parent);
  void refresh(const std::vector<const Reason*>& reasons, bool editMode, Language language);
  ReasonCategory category() const { return category_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool accepts(const QMimeData* data) const;
  void setHover(bool hover);
  void fitHeader();

  StrategyBuilderPanel& panel_;
  ReasonCategory category_;
  bool editMode_ = false;
  bool adding_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  ClampedLabel* title_;
  QLabel* badge_;
  std::optional<bool> badgeActive_;
  QString badgeWord_;
  std::optional<bool> badgeCompact_;
  int badgeWordWidth_ = -1;  // the badge's width with its word, measured when the word changes
  QVBoxLayout* column_;
  QHBoxLayout* header_;
  QLabel* empty_;
  QLabel* hint_;
  QVBoxLayout* cards_;
  QWidget* addArea_;
  QPushButton* addReason_;
  QPushButton* templates_;
  std::map<std::string, ReasonCard*> byId_;
};

class ReasonCard : public QFrame {
 public:
  ReasonCard(StrategyBuilderPanel& panel, const Reason& reason, QWidget* parent);
  ~ReasonCard() override;
  // Takes the reason's current form; repaints the highlight only when the met flag flips.
  void showReason(const Reason& reason, bool editMode, Language language);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void scheduleNameSave(const std::string& text);
  void confirm(const QString& title, const QString& text, const QString& yes, std::function<void()> then);

  StrategyBuilderPanel& panel_;
  std::string reasonId_;
  std::shared_ptr<const Reason> reason_;
  std::optional<bool> met_;
  bool editMode_ = false;
  std::string shape_;  // what the body was last built for
  // What the name, the ticket list and the rows were last drawn from.
  std::optional<bool> nameEnabled_;
  std::string ticketKey_;
  std::vector<CompositeConditionString> lastStored_;
  // The rows' tiles and marks by composite id, restyled in place when only their met flag flips.
  std::vector<std::tuple<std::string, QPushButton*, QLabel*, bool>> metRows_;
  EventLoop* loop_;
  std::optional<TimerId> nameTimer_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  QPoint pressAt_;
  QLabel* handle_;
  ClampedLabel* nameLabel_;
  QLineEdit* nameField_;
  QLabel* count_;
  ClampedLabel* summary_;
  QWidget* settings_;
  QCheckBox* enable_;
  QComboBox* inversion_;
  QComboBox* ticket_;
  QPushButton* remove_;
  QPushButton* addComposite_;
  QPushButton* addTemplate_;
  BusyRing* addRing_;
  QVBoxLayout* rows_;
};

}  // namespace zedevid
