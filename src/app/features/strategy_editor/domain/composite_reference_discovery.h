#pragma once

// The composites a "composite is met" condition may point at, for the composite being edited:
// every composite of the strategy (live rules first, then the stored rows), the edited one and
// every one whose choice would close a loop of references marked, each with the composites it
// references and the depth of its chain of references. Names match without regard to case.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "domain/models/conditions/condition_enums.h"
#include "domain/models/conditions/condition_params.h"

namespace zedevid {

class TradeController;

enum class TargetSelectionStatus { selectable, directSelfReference, circularDependency };

// The names along the paths of one discovery, each with the index of the next name (none at the
// end), so that the paths of many items share their common ends.
struct CyclePathSteps {
  static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);
  std::vector<std::string> names;
  std::vector<std::size_t> next;
};

// A loop of references as composite names joined by " → ": the edited composite first. Items of
// one discovery share their paths' tails, so listing n composites stays linear however long the
// loops; `text` spells one path out.
class CyclePath {
 public:
  explicit CyclePath(std::string text) : head_(std::move(text)) {}
  CyclePath(std::string head, std::shared_ptr<const CyclePathSteps> steps, std::size_t first)
      : head_(std::move(head)), steps_(std::move(steps)), first_(first) {}
  std::string text() const;
  bool operator==(std::string_view other) const { return text() == other; }
  bool operator==(const CyclePath& other) const { return text() == other.text(); }

 private:
  std::string head_;
  std::shared_ptr<const CyclePathSteps> steps_;
  std::size_t first_ = CyclePathSteps::kEnd;
};
std::ostream& operator<<(std::ostream& out, const CyclePath& path);
std::string targetSelectionStatusText(TargetSelectionStatus status);

struct CompositeTargetItem {
  ReasonCategory category = ReasonCategory::buy;
  std::string reasonId;
  // What a reference writes as "reason": the reason's name, or the trigger function's id.
  std::string reasonKey;
  std::string reasonDisplayName;
  std::string logicalStrategyName;
  // The composite's name in words.
  std::string condition;
  std::int64_t childCount = 0;
  TargetSelectionStatus status = TargetSelectionStatus::selectable;
  std::optional<CyclePath> cyclePath;
  std::string expressionString;
  // Display names of the composites referenced directly, in the order found.
  std::vector<std::string> dependencies;
  std::int64_t depth = 0;

  // Category, then reason display name and condition ignoring case.
  bool operator<(const CompositeTargetItem& other) const;
  // Over category, reason key, name, status and depth.
  bool operator==(const CompositeTargetItem& other) const;
  std::string toString() const;

  // category, reason, reasonId (when known), logicalStrategyName, isEnabled, autoLabel.
  ConditionParams toParamsMap(bool isEnabled) const;
  // Whether stored params point at this item.
  bool matches(const std::optional<std::string>& category, const std::string& logicalStrategyName,
               const std::optional<std::string>& reason,
               const std::optional<std::string>& targetReasonId = std::nullopt) const;
};

// Lower-cased name -> lower-cased names it references (in order, each once), with a written form
// of every name.
struct CompositeReferenceGraph {
  std::unordered_map<std::string, std::vector<std::string>> edges;
  std::unordered_map<std::string, std::string> displayNames;
  void addEdge(const std::string& from, const std::optional<std::string>& to);
  void recordName(const std::string& name);
  const std::string& display(const std::string& lowered) const;
};

class CompositeReferenceDiscoveryService {
 public:
  std::vector<CompositeTargetItem> discoverTargets(const std::string& currentName, const TradeController& engine) const;

  static CompositeReferenceGraph buildDependencyGraph(const TradeController& engine);
  // Display names along a shortest path of references, or none.
  static std::optional<std::vector<std::string>> findShortestPath(const CompositeReferenceGraph& graph,
                                                                  const std::string& from, const std::string& to);
  // Depth of every node: the longest chain of references below it where there is no loop; a
  // composite inside a loop counts its loop's size (plus the deepest chain leaving the loop).
  // Linear in the graph's size.
  static std::unordered_map<std::string, std::int64_t> computeDepths(const CompositeReferenceGraph& graph);
};

// The one instance every caller uses.
const CompositeReferenceDiscoveryService& compositeReferenceDiscoveryService();

}  // namespace zedevid
