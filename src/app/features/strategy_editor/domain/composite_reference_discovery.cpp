/*
 * Lists the composites that the edited one could refer to and marks those whose choice would close
 * a reference loop. The engine's live reasons, its trigger functions and their stored string forms
 * are first read into one graph of names. Depths come from that graph, then the items are
 * collected from the same sources, and a walk backwards from the edited composite finds the ones
 * that already lead to it. Graph keys are lower-cased names, so a name must be lower-cased before
 * a lookup, while a separate map keeps a spelling for display. The engine is only read.
 */
#include "app/features/strategy_editor/domain/composite_reference_discovery.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <ostream>
#include <unordered_set>

#include "domain/conditions/atomic_condition.h"
#include "domain/conditions/composite_condition.h"
#include "domain/conditions/reason.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/core/enum_traits.h"
#include "domain/core/text.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {

namespace {

constexpr std::string_view kArrow = " \u2192 ";
constexpr std::string_view kNamePlaceholder = "logicalStrategyName";

// Only children with one of these exact names can add an edge to the graph; a name in another
// letter case is not recognised.
bool isReferenceName(std::string_view name) {
  return name == "CompositeConditionIsMet" || name == "LogicalStrategyIsMet" || name == "CompositeConditions";
}

// Fills only what the source tells about a composite. Depth, dependencies, status and cycle path
// need the whole graph and are set later in discoverTargets.
CompositeTargetItem targetItem(ReasonCategory category, std::string reasonId, std::string reasonKey,
                               std::string reasonDisplayName, const std::string& name,
                               std::int64_t childCount, std::string expression) {
  CompositeTargetItem item;
  item.category = category;
  item.reasonId = std::move(reasonId);
  item.reasonKey = std::move(reasonKey);
  item.reasonDisplayName = std::move(reasonDisplayName);
  item.logicalStrategyName = name;
  item.condition = AtomicCondition::toUserFriendlyName(name);
  item.childCount = childCount;
  item.expressionString = std::move(expression);
  return item;
}

}  // namespace

std::string targetSelectionStatusText(TargetSelectionStatus status) {
  switch (status) {
    case TargetSelectionStatus::selectable:
      return "TargetSelectionStatus.selectable";
    case TargetSelectionStatus::directSelfReference:
      return "TargetSelectionStatus.directSelfReference";
    case TargetSelectionStatus::circularDependency:
      return "TargetSelectionStatus.circularDependency";
  }
  return {};
}

std::string CyclePath::text() const {
  // Without steps the head is the whole text, as for a direct self-reference. Otherwise the walk
  // follows `next` from the chosen composite: head A and the chain C, B, A give "A → C → B → A".
  // It ends because discoverTargets links each node to one nearer the edited composite, whose own
  // link is kEnd.
  std::string out = head_;
  if (!steps_) return out;
  for (std::size_t at = first_; at != CyclePathSteps::kEnd; at = steps_->next[at]) {
    out += kArrow;
    out += steps_->names[at];
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const CyclePath& path) { return out << path.text(); }

// The same order as the sort in discoverTargets, which compares keys prepared in advance; the two
// have to change together.
bool CompositeTargetItem::operator<(const CompositeTargetItem& other) const {
  if (category != other.category) return category < other.category;
  const std::string a = toLowerAscii(reasonDisplayName), b = toLowerAscii(other.reasonDisplayName);
  if (a != b) return a < b;
  return toLowerAscii(condition) < toLowerAscii(other.condition);
}

bool CompositeTargetItem::operator==(const CompositeTargetItem& other) const {
  // Names compare with their letter case here, unlike in the ordering. The reason id,
  // dependencies, expression and cycle path take no part, so equal items can still differ in them.
  return category == other.category && reasonKey == other.reasonKey &&
         logicalStrategyName == other.logicalStrategyName && status == other.status && depth == other.depth;
}

std::string CompositeTargetItem::toString() const {
  const std::string statusText = targetSelectionStatusText(status);
  // The status is shown from after its dot. A text without a dot would be shown whole, because
  // npos + 1 wraps to 0.
  return "CompositeTargetItem(category: " + std::string(enumName(category)) + ", reason: " + reasonDisplayName +
         ", condition: " + condition + " [" + logicalStrategyName + "], status: " +
         statusText.substr(statusText.find('.') + 1) + ", depth: " + std::to_string(depth) + ")";
}

ConditionParams CompositeTargetItem::toParamsMap(bool isEnabled) const {
  ConditionParams params;
  params.set("category", std::string(enumName(category)));
  params.set("reason", reasonKey);
  if (!reasonId.empty()) params.set("reasonId", reasonId);
  // buildDependencyGraph reads the target of a reference back under this same key, so renaming it
  // in one place would lose the edge.
  params.set("logicalStrategyName", logicalStrategyName);
  params.set("isEnabled", isEnabled ? "true" : "false");
  params.set("autoLabel", "Ref: " + condition);
  return params;
}

bool CompositeTargetItem::matches(const std::optional<std::string>& wantedCategory, const std::string& name,
                                  const std::optional<std::string>& reason,
                                  const std::optional<std::string>& targetReasonId) const {
  if (name.empty()) return false;
  if (toLowerAscii(name) != toLowerAscii(logicalStrategyName)) return false;
  if (wantedCategory && !wantedCategory->empty() && toLowerAscii(*wantedCategory) != enumName(category)) return false;
  // A matching id settles the question at once, but a different id is no refusal: the reason text
  // below then decides.
  if (targetReasonId && !targetReasonId->empty() && *targetReasonId == reasonId) return true;
  // The literal text "reason" counts as no reason given, so category and name alone suffice.
  if (!reason || reason->empty() || *reason == "reason") return true;
  return *reason == reasonKey || *reason == reasonDisplayName;
}

// The last spelling recorded wins: after "Foo" and then "FOO", the display name is "FOO".
void CompositeReferenceGraph::recordName(const std::string& name) { displayNames[toLowerAscii(name)] = name; }

void CompositeReferenceGraph::addEdge(const std::string& from, const std::optional<std::string>& to) {
  // Tested before anything is recorded, so an unusable target leaves no name and no empty edge
  // list behind.
  if (!to || to->empty() || *to == kNamePlaceholder) return;
  recordName(from);
  recordName(*to);
  auto& targets = edges[toLowerAscii(from)];
  const std::string lowered = toLowerAscii(*to);
  // Targets stay unique and in the order found; discoverTargets relies on that order to choose
  // between equally short paths.
  if (std::find(targets.begin(), targets.end(), lowered) == targets.end()) targets.push_back(lowered);
}

const std::string& CompositeReferenceGraph::display(const std::string& lowered) const {
  const auto it = displayNames.find(lowered);
  // For an unknown name the reference returned is the argument itself, so it must not be kept
  // longer than the argument.
  return it == displayNames.end() ? lowered : it->second;
}

CompositeReferenceGraph CompositeReferenceDiscoveryService::buildDependencyGraph(const TradeController& engine) {
  CompositeReferenceGraph graph;
  // Each composite's name is recorded even when it has no references, so it has a display
  // spelling. Inverted reasons are read here too, though discoverTargets does not list inverted
  // buy and sell reasons: their references still count for loops and depths.
  auto liveReason = [&](const Reason& reason) {
    for (const auto& composite : reason.compositeConditions()) {
      graph.recordName(composite->name());
      for (const auto& [key, child] : composite->children()) {
        // Live children are pointers and may be null, unlike the stored ones below.
        if (child && isReferenceName(child->name())) {
          graph.addEdge(composite->name(), child->getInputValue<std::string>("logicalStrategyName"));
        }
      }
    }
  };
  for (const auto* list : {&engine.buyReasons(), &engine.sellReasons(), &engine.closeReasons()}) {
    for (const Reason* reason : *list) liveReason(*reason);
  }
  for (const TriggerFunction& function : engine.conditionParser().triggerFunctions()) {
    for (const Reason& reason : function.reasons) liveReason(reason);
  }
  // Does for stored strings what liveReason does for live objects. It runs afterwards, so a stored
  // spelling replaces a live one that differs only in letter case.
  auto storedMap = [&](const ReasonCompositeMap& map) {
    for (const auto& [reason, composites] : map) {
      for (const auto& composite : composites) {
        graph.recordName(composite.name());
        for (const auto& [key, child] : composite.children()) {
          if (!isReferenceName(child.name()) || !child.params()) continue;
          const std::string* target = child.params()->find("logicalStrategyName");
          // A missing parameter is passed on as no value, which addEdge drops.
          graph.addEdge(composite.name(), target ? std::optional<std::string>(*target) : std::nullopt);
        }
      }
    }
  };
  const auto& parser = engine.conditionParser();
  if (parser.reasonStrings()) storedMap(*parser.reasonStrings());
  if (parser.triggerFunctionStrings()) {
    for (const auto& function : *parser.triggerFunctionStrings()) storedMap(function.strategyReasons());
  }
  return graph;
}

// Breadth-first search in which every queue entry is a whole path, so the first arrival at the
// target is a shortest one. With A to B, B to C and A to C, the path from A to C is A, C.
std::optional<std::vector<std::string>> CompositeReferenceDiscoveryService::findShortestPath(
    const CompositeReferenceGraph& graph, const std::string& fromName, const std::string& toName) {
  const std::string from = toLowerAscii(fromName), to = toLowerAscii(toName);
  // A name reaches itself in a path of one, even when the graph does not contain it.
  if (from == to) return std::vector<std::string>{graph.display(from)};
  std::deque<std::vector<std::string>> queue{{from}};
  std::unordered_set<std::string> visited{from};
  while (!queue.empty()) {
    const std::vector<std::string> path = std::move(queue.front());
    queue.pop_front();
    const auto it = graph.edges.find(path.back());
    if (it == graph.edges.end()) continue;
    for (const std::string& next : it->second) {
      if (next == to) {
        std::vector<std::string> out;
        for (const auto& node : path) out.push_back(graph.display(node));
        out.push_back(graph.display(to));
        return out;
      }
      // Marked when queued rather than when taken out, so no composite enters the queue twice and
      // a loop cannot keep the search running.
      if (visited.insert(next).second) {
        auto longer = path;
        longer.push_back(next);
        queue.push_back(std::move(longer));
      }
    }
  }
  return std::nullopt;
}

// A composite that refers to nothing has depth 0, and one outside any loop is one deeper than its
// deepest target. Members of a loop share one depth. Names without any edge, outgoing or incoming,
// are absent from the result.
std::unordered_map<std::string, std::int64_t> CompositeReferenceDiscoveryService::computeDepths(
    const CompositeReferenceGraph& graph) {
  // Strongly connected components (Tarjan, without recursion); they complete sinks first, so every
  // component that a component reaches already has its depth.
  std::vector<std::string> names;
  std::unordered_map<std::string, std::size_t> index;
  auto nodeOf = [&](const std::string& name) {
    auto [it, added] = index.emplace(name, names.size());
    if (added) names.push_back(name);
    return it->second;
  };
  // Targets are numbered as well as sources, since a composite without references of its own has
  // no entry in `edges`.
  for (const auto& [from, targets] : graph.edges) {
    nodeOf(from);
    for (const auto& to : targets) nodeOf(to);
  }
  const std::size_t n = names.size();
  std::vector<std::vector<std::size_t>> adjacency(n);
  for (const auto& [from, targets] : graph.edges) {
    for (const auto& to : targets) adjacency[index.at(from)].push_back(index.at(to));
  }
  constexpr std::size_t kUnseen = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> order(n, kUnseen), low(n, 0), component(n, kUnseen);
  std::vector<bool> onStack(n, false);
  std::vector<std::size_t> stack;
  std::vector<std::int64_t> componentDepth;
  std::size_t counter = 0;
  std::unordered_map<std::string, std::int64_t> depths;

  for (std::size_t root = 0; root < n; ++root) {
    if (order[root] != kUnseen) continue;
    // Stands in for the call stack: each frame remembers which edge to try next, so long reference
    // chains do not use up the real stack.
    std::vector<std::pair<std::size_t, std::size_t>> frames{{root, 0}};  // node, next edge
    order[root] = low[root] = counter++;
    stack.push_back(root);
    onStack[root] = true;
    while (!frames.empty()) {
      auto& [v, edge] = frames.back();
      if (edge < adjacency[v].size()) {
        // The edge index advances before a frame is pushed. `v` and `edge` refer into `frames`,
        // and the push may move its storage, so neither is used between it and the `continue`.
        const std::size_t w = adjacency[v][edge++];
        if (order[w] == kUnseen) {
          order[w] = low[w] = counter++;
          stack.push_back(w);
          onStack[w] = true;
          frames.emplace_back(w, 0);
        } else if (onStack[w]) {
          // Only nodes still on the stack count. An edge into a finished component must not lower
          // `low`, or two separate components would be merged.
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      // Copied because popping the frame ends the life of `v`.
      const std::size_t done = v;
      frames.pop_back();
      // Hands the result to the parent frame, as a return from recursion would.
      if (!frames.empty()) low[frames.back().first] = std::min(low[frames.back().first], low[done]);
      // Not the root of its component: the node stays on the stack until the root is done.
      if (low[done] != order[done]) continue;
      // `done` roots a component: its members are on the stack above it.
      const std::size_t id = componentDepth.size();
      std::vector<std::size_t> members;
      std::size_t w;
      // Every member gets its component id before any edge is examined below. An edge to a member
      // without one would otherwise look like an exit and index componentDepth with kUnseen.
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = false;
        component[w] = id;
        members.push_back(w);
      } while (w != done);
      // A single member is a loop too when it refers to itself; the edge scan finds that case.
      bool loop = members.size() > 1;
      std::int64_t deepestExit = -1;
      for (std::size_t m : members) {
        for (std::size_t t : adjacency[m]) {
          if (component[t] == id) {
            loop = true;
          } else {
            deepestExit = std::max(deepestExit, componentDepth[component[t]]);
          }
        }
      }
      // Two composites that refer to each other get depth 2, and so they do with an exit to a leaf
      // at depth 0; an exit to depth 1 makes it 3. Without a loop, `deepestExit` stays -1 for a
      // composite without targets and gives 0.
      const std::int64_t depth = loop ? static_cast<std::int64_t>(members.size()) + std::max<std::int64_t>(deepestExit, 0)
                                      : deepestExit + 1;
      componentDepth.push_back(depth);
      for (std::size_t m : members) depths[names[m]] = depth;
    }
  }
  return depths;
}

std::vector<CompositeTargetItem> CompositeReferenceDiscoveryService::discoverTargets(const std::string& currentName,
                                                                                     const TradeController& engine) const {
  const CompositeReferenceGraph graph = buildDependencyGraph(engine);
  const auto depths = computeDepths(graph);
  // Each item with its lower-cased name and sort keys, worked out once: the sort compares them
  // without lower-casing on every comparison.
  struct Listed {
    CompositeTargetItem item;
    std::string lowered;
    std::string displayKey;
    std::string conditionKey;
  };
  std::vector<Listed> listedItems;
  std::unordered_set<std::string> listed;
  auto add = [&](CompositeTargetItem item) {
    std::string lowered = toLowerAscii(item.logicalStrategyName);
    // The separator keeps the parts apart, so "ab" with "c" and "a" with "bc" give different keys.
    std::string key = std::string(enumName(item.category)) + '\x1f' + item.reasonKey + '\x1f' + lowered;
    // The first item with a key wins. Live sources are added before stored ones, so a stored copy
    // with the same key does not replace the live item.
    if (!listed.insert(std::move(key)).second) return;
    if (const auto it = graph.edges.find(lowered); it != graph.edges.end()) {
      item.dependencies.reserve(it->second.size());
      for (const auto& target : it->second) item.dependencies.push_back(graph.display(target));
    }
    if (const auto it = depths.find(lowered); it != depths.end()) item.depth = it->second;
    // Both sort keys are taken before the item is moved into the list.
    std::string displayKey = toLowerAscii(item.reasonDisplayName);
    std::string conditionKey = toLowerAscii(item.condition);
    listedItems.push_back({std::move(item), std::move(lowered), std::move(displayKey), std::move(conditionKey)});
  };
  auto liveReasons = [&](const std::vector<const Reason*>& reasons, ReasonCategory category, bool skipInverted) {
    for (const Reason* reason : reasons) {
      if (skipInverted && reason->invertedType() == InvertedType::isInverted) continue;
      for (const auto& c : reason->compositeConditions()) {
        add(targetItem(category, reason->id(), reason->reason(), reason->reason(), c->name(),
                       static_cast<std::int64_t>(c->children().size()), c->expressionString().value_or("")));
      }
    }
  };
  // Inverted buy and sell reasons are left out of the list, while close reasons are all taken.
  liveReasons(engine.buyReasons(), ReasonCategory::buy, true);
  liveReasons(engine.sellReasons(), ReasonCategory::sell, true);
  liveReasons(engine.closeReasons(), ReasonCategory::close, false);
  const auto& parser = engine.conditionParser();
  for (const TriggerFunction& function : parser.triggerFunctions()) {
    const std::string display = function.name.empty() ? function.id : function.name;
    for (const Reason& reason : function.reasons) {
      for (const auto& c : reason.compositeConditions()) {
        // The function's id serves as reason key, so the same composite name in two functions
        // gives two items, but in two reasons of one function only one.
        add(targetItem(ReasonCategory::trigger_function, reason.id(), function.id, display, c->name(),
                       static_cast<std::int64_t>(c->children().size()), c->expressionString().value_or("")));
      }
    }
  }
  if (parser.reasonStrings()) {
    for (const auto& [reason, composites] : *parser.reasonStrings()) {
      if (reason.invertedType() == InvertedType::isInverted) continue;
      for (const auto& c : composites) {
        // Outside trigger functions the key is the reason text, as for the live items, which lets
        // `add` recognise a stored copy.
        const std::string key = reason.category() == ReasonCategory::trigger_function ? reason.id() : reason.reason();
        add(targetItem(reason.category(), reason.id(), key, reason.reason(), c.name(),
                       static_cast<std::int64_t>(c.children().size()), c.expressionString().value_or("")));
      }
    }
  }
  if (parser.triggerFunctionStrings()) {
    for (const auto& function : *parser.triggerFunctionStrings()) {
      const std::string display = function.name().empty() ? function.id() : function.name();
      for (const auto& [reason, composites] : function.strategyReasons()) {
        for (const auto& c : composites) {
          add(targetItem(ReasonCategory::trigger_function, reason.id(), function.id(), display, c.name(),
                         static_cast<std::int64_t>(c.children().size()), c.expressionString().value_or("")));
        }
      }
    }
  }

  // Distances to the edited composite over the reversed references, once; then, nearest first,
  // each composite's path: its first reference (in the order found) that keeps to a shortest path,
  // followed by that composite's path. Every item then takes its composite's path.
  const std::string current = toLowerAscii(currentName);
  // The views point at strings owned by `graph` and `current`. Both outlive these maps, and the
  // graph must not change while they are in use.
  std::unordered_map<std::string_view, std::vector<std::string_view>> reversed;
  reversed.reserve(graph.edges.size());
  for (const auto& [from, targets] : graph.edges) {
    for (const auto& to : targets) reversed[to].push_back(from);
  }
  std::unordered_map<std::string_view, std::size_t> distance{{current, 0}};
  distance.reserve(graph.edges.size() + 1);
  std::vector<std::string_view> nearestFirst{current};
  // Runs by index because the loop body appends to the vector, which would invalidate the
  // iterators of a range-based loop.
  for (std::size_t at = 0; at < nearestFirst.size(); ++at) {
    const auto it = reversed.find(nearestFirst[at]);
    if (it == reversed.end()) continue;
    const std::size_t next = distance.at(nearestFirst[at]) + 1;
    for (const std::string_view from : it->second) {
      // The emplace fails for a composite already reached, so the first and shortest distance
      // stands and loops end.
      if (distance.emplace(from, next).second) nearestFirst.push_back(from);
    }
  }
  // Each node's next step, nearest first: one name and one index a node, shared by every item's
  // path.
  std::unordered_map<std::string_view, std::size_t> position;
  position.reserve(nearestFirst.size());
  for (std::size_t at = 0; at < nearestFirst.size(); ++at) position.emplace(nearestFirst[at], at);
  auto steps = std::make_shared<CyclePathSteps>();
  steps->names.reserve(nearestFirst.size());
  steps->next.assign(nearestFirst.size(), CyclePathSteps::kEnd);
  // Slot 0 is the edited composite; its `next` stays kEnd and closes every path.
  steps->names.push_back(graph.display(current));
  // Suppose A is edited, B refers to A and C to B. The nodes are then A, B, C at distances 0, 1,
  // 2, so B links to slot 0 and C to slot 1. Choosing C gives "A → C → B → A".
  for (std::size_t at = 1; at < nearestFirst.size(); ++at) {
    const std::string_view node = nearestFirst[at];
    const std::size_t d = distance.at(node);
    // Found without a check: every node after the first was reached as the source of an edge, so
    // it has an entry in `edges`.
    const auto edges = graph.edges.find(std::string(node));
    steps->names.push_back(graph.display(edges->first));
    for (const auto& next : edges->second) {
      const auto nd = distance.find(next);
      // A target exactly one step nearer lies on a shortest path. At least one exists, because the
      // distance was derived from it.
      if (nd != distance.end() && nd->second + 1 == d) {
        steps->next[at] = position.at(nd->first);
        break;
      }
    }
  }
  // Read-only from here on. The paths share ownership, so the steps live on after this call for as
  // long as an item needs them.
  const std::shared_ptr<const CyclePathSteps> shared = std::move(steps);
  for (auto& [item, lowered, displayKey, conditionKey] : listedItems) {
    // Tested first because the edited composite is itself in `position`, at slot 0, and would
    // otherwise be marked as a circular dependency.
    if (lowered == current) {
      item.status = TargetSelectionStatus::directSelfReference;
      item.cyclePath = CyclePath(currentName + std::string(kArrow) + item.logicalStrategyName);
      continue;
    }
    const auto at = position.find(lowered);
    // No chain of references leads from this composite to the edited one, so its status and path
    // stay as created.
    if (at == position.end()) continue;
    item.status = TargetSelectionStatus::circularDependency;
    item.cyclePath = CyclePath(currentName, shared, at->second);
  }
  // Category, then reason display name and condition ignoring case (the keys above).
  std::vector<std::size_t> order(listedItems.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices rather than the large items. Being stable, it leaves items with equal keys in
  // the order found, live before stored.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Listed& x = listedItems[a];
    const Listed& y = listedItems[b];
    if (x.item.category != y.item.category) return x.item.category < y.item.category;
    if (const int c = x.displayKey.compare(y.displayKey); c != 0) return c < 0;
    return x.conditionKey < y.conditionKey;
  });
  std::vector<CompositeTargetItem> items;
  items.reserve(order.size());
  // `order` holds each index once, so no item is moved from twice.
  for (const std::size_t i : order) items.push_back(std::move(listedItems[i].item));
  return items;
}

const CompositeReferenceDiscoveryService& compositeReferenceDiscoveryService() {
  // Built on first use and shared by all callers; the language makes that first initialisation
  // happen once even with concurrent calls.
  static const CompositeReferenceDiscoveryService service;
  return service;
}

}  // namespace zedevid
