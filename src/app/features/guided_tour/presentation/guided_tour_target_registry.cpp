/*
 * Keeps a map from target ids to the marked widgets of one window. A filter on the whole
 * application passes marked widgets to adopt, which registers or drops them; target answers from
 * the map and searches the window when the entry is missing or unusable. A destroyed widget leaves
 * a null entry until its id is registered again.
 */
#include "app/features/guided_tour/presentation/guided_tour_target_registry.h"

#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>

namespace zedevid {

namespace {
constexpr const char* kTourTargetMark = "tourTarget";
}

GuidedTourTargetRegistry::GuidedTourTargetRegistry(QWidget* window) : QObject(window), window_(window) {
  // Widgets made later cannot be filtered one by one in advance, so the filter sits on the
  // application; adopt then drops widgets of other windows.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

GuidedTourTargetRegistry::~GuidedTourTargetRegistry() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void GuidedTourTargetRegistry::registerTarget(const std::string& targetId, QWidget* widget) {
  if (targetId.empty() || widget == nullptr) return;
  // A widget holds one id: its earlier one goes.
  const std::string before = idOf(widget);
  // Without this, a widget moved from id "a" to "b" would still be found under both.
  if (!before.empty() && before != targetId) targets_.erase(before);
  targets_[targetId] = widget;
}

void GuidedTourTargetRegistry::unregisterTarget(const std::string& targetId, QWidget* widget) {
  const auto found = targets_.find(targetId);
  if (found != targets_.end() && found->second == widget) targets_.erase(found);
}

// Entries of destroyed widgets hold null and would match a null argument, so the callers here pass
// a live widget.
std::string GuidedTourTargetRegistry::idOf(const QWidget* widget) const {
  for (const auto& [id, registered] : targets_) {
    if (registered == widget) return id;
  }
  return {};
}

QWidget* GuidedTourTargetRegistry::target(const std::string& targetId) {
  const auto usable = [this](QWidget* widget) {
    return widget != nullptr && window_ != nullptr && widget->isVisible() && window_->isAncestorOf(widget);
  };
  const auto found = targets_.find(targetId);
  // A registered but hidden widget does not end the search: another visible one may carry the same
  // mark.
  if (found != targets_.end() && usable(found->second)) return found->second;
  if (window_ == nullptr) return nullptr;
  const QString id = QString::fromStdString(targetId);
  QWidget* seen = nullptr;
  for (QWidget* widget : window_->findChildren<QWidget*>()) {
    if (widget->isVisible() && widget->property(kTourTargetMark).toString() == id) seen = widget;
  }
  if (seen != nullptr) registerTarget(targetId, seen);
  return seen;
}

void GuidedTourTargetRegistry::adopt(QWidget* widget) {
  if (window_ == nullptr || (widget != window_ && !window_->isAncestorOf(widget))) return;
  const QVariant mark = widget->property(kTourTargetMark);
  if (mark.isValid() && !mark.toString().isEmpty()) {
    registerTarget(mark.toString().toStdString(), widget);
  } else if (const std::string before = idOf(widget); !before.empty()) {
    unregisterTarget(before, widget);
  }
}

bool GuidedTourTargetRegistry::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Polish) {
    if (watched->isWidgetType() && watched->property(kTourTargetMark).isValid()) adopt(static_cast<QWidget*>(watched));
  } else if (type == QEvent::DynamicPropertyChange && watched->isWidgetType()) {
    // The event comes after the change, so adopt reads the new mark; a cleared or empty one
    // removes the widget's entry.
    if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kTourTargetMark) adopt(static_cast<QWidget*>(watched));
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zedevid
