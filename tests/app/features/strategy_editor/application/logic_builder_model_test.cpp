// The logic builder's actions: what each reports, renumbering, reordering by drag, edits in place,
// echoes that keep block ids, and templates under the edited id.

#include <gtest/gtest.h>

#include "app/features/strategy_editor/application/logic_builder_model.h"

namespace zedevid {
namespace logic_builder_model_test {

// Only the name is set and the parameters stay empty, so the tests tell conditions apart by name
// alone.
AtomicConditionsString condition(std::string name) {
  AtomicConditionsString::Fields f;
  f.name = std::move(name);
  f.params = ConditionParams{};
  return AtomicConditionsString(std::move(f));
}

// The model's callback captures this, so a Builder stays where it was built: a copy would go on
// reporting into the first one. Members are initialised in declaration order, so reported exists
// before the model that writes to it.
struct Builder {
  std::vector<std::string> reported;
  LogicBuilderModel model{CompositeConditionString::newOne("c1"), [this](const CompositeConditionString& c) {
                            reported.push_back(c.expressionString().value_or("<none>"));
                          }};
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // A block without a condition is an operator and is listed by its text, so A AND B reads {"A",
    // "AND", "B"}.
    for (const auto& b : model.row()) out.push_back(b.condition() ? b.condition()->name() : b.operatorValue());
    return out;
  }
};

TEST(LogicBuilderModel, AppendingReportsEachExpression) {
  Builder b;
  b.model.addCondition(condition("A"));
  EXPECT_EQ(b.model.validation().status, ExpressionValidationStatus::valid);
  b.model.addOperator("AND");
  EXPECT_EQ(b.model.validation().status, ExpressionValidationStatus::incomplete);
  EXPECT_EQ(b.model.validation().message, "Incomplete expression: ends with operator 'AND'");
  b.model.addCondition(condition("B"));
  // The numbers count conditions, not blocks: B is the third block but the second condition, hence
  // 1.
  EXPECT_EQ(b.reported, (std::vector<std::string>{"0", "0 AND", "0 AND 1"}));
  EXPECT_EQ(b.model.validation().status, ExpressionValidationStatus::valid);
  EXPECT_EQ(b.model.composite().children().at(1).second.name(), "B");

  // With A gone, B moves from 1 to 0, and the report goes out although the expression now starts
  // with an operator.
  b.model.deleteBlock(b.model.row()[0].id());
  EXPECT_EQ(b.reported.back(), "AND 0");
  EXPECT_EQ(b.model.composite().children().at(0).second.name(), "B");

  b.model.clearAll();
  b.model.removeLast();  // an empty row reports nothing
  b.model.clearAll();
  // Three appends, the deletion and the first clearAll make five.
  EXPECT_EQ(b.reported.size(), 5u);
  EXPECT_TRUE(b.model.composite().children().empty());
}

TEST(LogicBuilderModel, DraggingABlockOntoAnotherTakesItsPlace) {
  for (int direction = 0; direction < 2; ++direction) {
    Builder b;
    b.model.addCondition(condition("A"));
    b.model.addOperator("AND");
    b.model.addCondition(condition("B"));
    const auto a = b.model.row()[0].id(), bId = b.model.row()[2].id();
    if (direction == 0) {
      // The dragged block lands at the target's old index: A is taken out, leaving [AND, B], and
      // goes in at 2. The other way, B leaves [A, AND] behind and goes in at 0.
      b.model.reorder(a, bId);
      EXPECT_EQ(b.names(), (std::vector<std::string>{"AND", "B", "A"}));
    } else {
      b.model.reorder(bId, a);
      EXPECT_EQ(b.names(), (std::vector<std::string>{"B", "A", "AND"}));
    }
    const auto before = b.reported.size();
    b.model.reorder(a, a);          // on itself
    b.model.reorder(a, "missing");  // nowhere
    EXPECT_EQ(b.reported.size(), before);
  }
}

TEST(LogicBuilderModel, EditsKeepPlaceAndIdAndEchoesKeepTheRow) {
  Builder b;
  b.model.addCondition(condition("A"));
  b.model.addOperator("OR");
  b.model.addCondition(condition("B"));
  const auto ids = std::vector<std::string>{b.model.row()[0].id(), b.model.row()[2].id()};
  b.model.replaceCondition(ids[0], condition("C"));
  EXPECT_EQ(b.model.row()[0].id(), ids[0]);
  EXPECT_EQ(b.model.row()[0].condition()->name(), "C");
  b.model.replaceCondition(b.model.row()[1].id(), condition("X"));  // an operator block is not edited

  // The owner passes back what it was told: nothing changes, the ids stay.
  EXPECT_FALSE(b.model.setComposite(b.model.composite()));
  EXPECT_EQ(b.model.row()[2].id(), ids[1]);
  const auto reports = b.reported.size();
  CompositeConditionStringChanges other;
  other.expressionString = "1 AND 0";
  EXPECT_TRUE(b.model.setComposite(b.model.composite().copyWith(other)));
  // Only the expression changed: child 1 is still B and child 0 is C, so "1 AND 0" puts B first.
  EXPECT_EQ(b.names(), (std::vector<std::string>{"B", "AND", "C"}));
  EXPECT_EQ(b.reported.size(), reports);  // taken over without a report

  CompositeConditionString::Fields t;
  t.id = "template-id";
  t.name = "Trend";
  t.children = {{"0", condition("T")}};
  t.expressionString = "0";
  b.model.applyTemplate(CompositeConditionString(t));
  // The template brings its name and blocks but not its id.
  EXPECT_EQ(b.model.composite().id(), "c1");
  EXPECT_EQ(b.model.composite().name(), "Trend");
  EXPECT_EQ(b.names(), std::vector<std::string>{"T"});

  b.model.rename("Renamed");
  EXPECT_EQ(b.model.composite().name(), "Renamed");
  // A rename touches no block, so the last expression is still the template's.
  EXPECT_EQ(b.reported.back(), "0");
}

}  // namespace logic_builder_model_test
}  // namespace zedevid
