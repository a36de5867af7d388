#pragma once

// The widgets of one window that a tour step may point at. Screens mark a widget with the property
// "tourTarget" (the step's target id); the registry picks it up when the widget is first polished
// for showing, and again when the mark changes, so a widget given another id moves to it. One
// widget per id, the latest registration wins; a widget that goes away is dropped (the registry
// holds it weakly), and dropping an older widget leaves a newer one under the same id alone.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <string>

namespace zedevid {

class GuidedTourTargetRegistry : public QObject {
 public:
  // Watches the widgets that `window` holds; it is also the registry's parent.
  explicit GuidedTourTargetRegistry(QWidget* window);
  ~GuidedTourTargetRegistry() override;

  void registerTarget(const std::string& targetId, QWidget* widget);
  // Only when `widget` is the one registered under the id.
  void unregisterTarget(const std::string& targetId, QWidget* widget);
  // The widget under the id while it exists, is shown and belongs to the window; a marked widget
  // the registry has not seen yet (built apart and then put into the window) is looked up once.
  QWidget* target(const std::string& targetId);
  // The id the widget is registered under, "" when none.
  std::string idOf(const QWidget* widget) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void adopt(QWidget* widget);

  QPointer<QWidget> window_;
  std::map<std::string, QPointer<QWidget>> targets_;
};

}  // namespace zedevid
