#pragma once

// A phone sheet rising from the bottom of the workspace over the chart: a grab handle (a tap
// maximises it, the next tap returns it to its first snap size), a header with the icon, the title
// and the minimise, maximise/restore and close buttons, a separator, then the panel it holds. Its
// height is a share of the area it covers and changes only through the handle and the buttons,
// always over 250 ms easing out; the maximised flag changes at once, when the animation starts.

#include <QWidget>
#include <functional>
#include <string>

#include "app/core/widgets/screen.h"
#include "app/features/workspace/domain/panel_sizes.h"

class QLabel;
class QPushButton;
class QVariantAnimation;
class QVBoxLayout;

namespace zedevid {

class WorkspaceDraggableSheet : public QWidget {
 public:
  // `area`: the widget whose rectangle the sheet covers (its bottom edge is the sheet's).
  WorkspaceDraggableSheet(const char* objectName, QString icon, SheetSizes sizes, std::function<void()> onClose, QWidget* area,
                          QWidget* parent);
  void setTitle(const QString& title);
  // Moves `content` into the sheet (it leaves its former parent).
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }
  // Back to the initial size, not maximised: a sheet that appears again starts afresh.
  void reset();
  void toggleMaximize();
  void minimize();
  // Follows the area's rectangle (after a resize).
  void place();
  bool isMaximized() const { return maximized_; }
  // Where the sheet is going and where it is now, as shares of the area's height.
  double targetSize() const { return target_; }
  double currentSize() const { return current_; }
  void applyContext(const ScreenContext& context);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void animateTo(double size);

  SheetSizes sizes_;
  std::function<void()> onClose_;
  QWidget* area_ = nullptr;
  ScreenContext context_;
  bool maximized_ = false;
  double target_ = 0;
  double current_ = 0;
  QVariantAnimation* animation_ = nullptr;
  QWidget* handle_ = nullptr;
  QLabel* icon_ = nullptr;
  QLabel* title_ = nullptr;
  QPushButton* minimize_ = nullptr;
  QPushButton* maximize_ = nullptr;
  QPushButton* close_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QWidget* content_ = nullptr;
};

}  // namespace zedevid
