#pragma once

// Where a chart's drawings are kept: one list of drawing maps per user and market. The program
// uses the backend's `chart_drawings` rows; tests use a recording fake. `done` runs once on the loop.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/json.h"

namespace zedevid {

class ChartDrawingsRepository;

class ChartDrawingsStore {
 public:
  virtual ~ChartDrawingsStore() = default;
  // The market's list (empty when it has none), or the failure's text.
  virtual void load(const std::string& epic,
                    std::function<void(std::optional<std::vector<Json>> drawings, std::string error)> done) = 0;
  virtual void save(const std::vector<Json>& drawings, const std::string& epic, const std::string& resolutionCode,
                    std::function<void(bool saved)> done) = 0;
};

class RepositoryDrawingsStore final : public ChartDrawingsStore {
 public:
  explicit RepositoryDrawingsStore(std::shared_ptr<ChartDrawingsRepository> repository) : repository_(std::move(repository)) {}
  void load(const std::string& epic, std::function<void(std::optional<std::vector<Json>>, std::string)> done) override;
  void save(const std::vector<Json>& drawings, const std::string& epic, const std::string& resolutionCode,
            std::function<void(bool)> done) override;

 private:
  std::shared_ptr<ChartDrawingsRepository> repository_;
};

}  // namespace zedevid
