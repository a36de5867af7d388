#pragma once

// An editor working on an engine its owner keeps (a chart's). The owner that drops such an editor
// before it is deleted tells it to let go: the engine may go first, with its chart.

namespace zedevid {

class SharedEngineEditor {
 public:
  virtual ~SharedEngineEditor() = default;
  // From here on the editor hears no strategy and leaves the engine alone.
  virtual void releaseEngine() = 0;
};

}  // namespace zedevid
