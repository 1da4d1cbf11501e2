// Chunk types (inheritance, cycles, common types) and chunks (conforming to the type, slot
// matching for productions and for memory, merging, printing).

#include "actr_fixture.h"

#include <cmath>

namespace {

// Keeps list order, so comparisons check the position of slots as well as their presence.
std::vector<std::string> SlotNames(const ActrChunkType* ct) {
  std::vector<std::string> v;
  for (ActrSlotType* st : ct->slots) v.push_back(st->name.str());
  return v;
}

// a production whose vars hold x, for slot matching
struct SlotFixture : ActrFixture {
  ActrProduction* prod;
  ActrChunkType* ct;
  // Declares x without a value, so a test can read it afterwards to tell whether matching bound
  // it.
  SlotFixture() {
    ct = model->DefineChunkType("item", "", "a");
    prod = AddProd("p");
    prod->vars.New(1)->name = "x";
  }
  // Makes a free-standing slot, used for both the pattern and the value it is matched with; both
  // are named a, so only value, relation and flags differ.
  ActrSlot Lit(const char* v, Relation::Relations r = Relation::EQUAL) {
    ActrSlot s;
    s.name = "a";
    s.val = v;
    s.rel = r;
    return s;
  }
};

}  // namespace

// The second argument of DefineChunkType names the parent and the rest name slots. Both types
// declare a, and the child must end up with it once, in the parent's position, with its own b
// after the inherited slots.
TEST(ActrChunkTypes, ChildTakesParentSlotsFirstInParentOrder) {
  ActrFixture f;
  ActrChunkType* par = f.model->DefineChunkType("par", "", "a", "c");
  ActrChunkType* kid = f.model->DefineChunkType("kid", "", "b", "a");
  kid->SetParent(par);
  EXPECT_EQ(SlotNames(kid), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(par->sub_types.FindEl(kid), 0);
  // an edit of the parent reaches the child
  par->slots.FindName("c")->SetChunkType(par);
  // Added last in the parent, d must still come before the child's own b.
  par->NewSlot("d");
  par->UpdateAfterEdit();
  EXPECT_EQ(SlotNames(kid), (std::vector<std::string>{"a", "c", "d", "b"}));
  EXPECT_EQ(kid->slots.FindName("c")->val_chunk_type.ptr(), par);
  // MakeSlots again with existing names changes nothing
  par->MakeSlots("a", "c", "", "");
  // The empty names add no slots, and the chunk type given to c above survives the repeated call.
  EXPECT_EQ(SlotNames(par), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(par->slots.FindName("c")->val_type, ActrSlotType::CHUNK);
  par->slots.FindName("c")->SetChunkType(nullptr);
  EXPECT_EQ(par->slots.FindName("c")->val_type, ActrSlotType::LITERAL);
}

// The chain is c under b under a, so making c the parent of a would close a ring. One report is
// expected for the whole attempt, not one for each type in the ring.
TEST(ActrChunkTypes, ParentCycleIsRefusedOnce) {
  ActrFixture f;
  ActrChunkType* a = f.model->DefineChunkType("a", "", "x");
  ActrChunkType* b = f.model->DefineChunkType("b", "a", "y");
  ActrChunkType* c = f.model->DefineChunkType("c", "b");
  EXPECT_EQ(SlotNames(c), (std::vector<std::string>{"x", "y"}));
  taMsgCapture cap;
  a->SetParent(c);
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Contains("inherits from child chunk type -- very bad -- set parent to null"));
  EXPECT_EQ(a->parent.ptr(), nullptr);
  EXPECT_EQ(SlotNames(a), (std::vector<std::string>{"x"}));
  // The refusal has to undo the downward link too, or the walks over sub types below could circle.
  EXPECT_EQ(c->sub_types.size, 0);
  a->UpdateAllSubTypes();   // ends
  c->UpdateAllSubTypes();
  // by editing parent too
  a->parent = b;
  // Assigning the member bypasses SetParent, so the edit hook must find the ring by itself; the
  // error count goes from 1 to 2.
  a->UpdateAfterEdit();
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_EQ(a->parent.ptr(), nullptr);
}

// The tree is root over s1 and s2, with g under s1, and other standing alone. The nearest shared
// ancestor is expected, and a type counts as its own ancestor, so root paired with g gives root in
// either order.
TEST(ActrChunkTypes, CommonChunkType) {
  ActrFixture f;
  ActrChunkType* root = f.model->DefineChunkType("root");
  ActrChunkType* s1 = f.model->DefineChunkType("s1", "root");
  ActrChunkType* s2 = f.model->DefineChunkType("s2", "root");
  ActrChunkType* g = f.model->DefineChunkType("g", "s1");
  ActrChunkType* other = f.model->DefineChunkType("other");
  EXPECT_EQ(s1->CommonChunkType(s2), root);
  EXPECT_EQ(g->CommonChunkType(s2), root);
  EXPECT_EQ(root->CommonChunkType(g), root);
  EXPECT_EQ(g->CommonChunkType(root), root);
  EXPECT_EQ(s1->CommonChunkType(other), nullptr);
  EXPECT_TRUE(g->InheritsFromCTName("root"));
}

TEST(ActrChunks, ChunkConformsToItsTypeOnlyWhenUpdated) {
  ActrFixture f;
  ActrChunkType* ct = f.model->DefineChunkType("t", "", "a", "b");
  ActrChunk* ck = f.model->DefineChunk("k", "t");
  ck->SetSlotVal("a", "1");
  ck->SetSlotVal("b", "2");
  // The type goes from a, b to b, a, then b, a, c, and finally b, c, which covers a move, an
  // addition and a removal in one update.
  ct->slots.MoveIdx(1, 0);
  ct->NewSlot("c");
  ct->slots.RemoveName("a");
  ct->UpdateAfterEdit();
  EXPECT_EQ(ck->slots.size, 2);   // chunks follow only on UpdateAllChunks
  ct->UpdateAllChunks();
  // The size is 2 before and after the update, so only the names and values below show that a was
  // replaced by c. The assertion also stops the test before elements are read from a list that is
  // too short.
  ASSERT_EQ(ck->slots.size, 2);
  EXPECT_EQ(ck->slots.FastEl(0)->name, "b");
  EXPECT_EQ(ck->slots.FastEl(0)->val, "2");   // values survive reordering
  EXPECT_EQ(ck->slots.FastEl(1)->name, "c");
  taString s;
  // An empty slot prints its name with no value, as c does here.
  EXPECT_EQ(ck->Print(s), "k ISA t ( b 2; c ; )");
  ActrChunk un;
  un.SetChunkDefName(3);
  // A chunk without a type still gets a usable default name, built from a placeholder in place of
  // the type name.
  EXPECT_EQ(un.name, "nil_type_3");
  ck->SetChunkDefName(3);
  EXPECT_EQ(ck->name, "t_3");
  taMsgCapture cap;
  EXPECT_FALSE(ck->SetSlotVal("zz", "1"));
  EXPECT_TRUE(cap.Contains("slot named: zz not found in chunk of type: t"));
}

// Each row matches a condition slot against one other slot, then checks both the verdict and what
// x holds, so a failed match that still bound x would be caught.
TEST(ActrChunks, ProductionSlotMatching) {
  struct Case {
    const char* what;
    const char* mine;
    // Read as "other rel mine": in the row with 7 and 5, the condition holds 5 and the other
    // slot's 7 must be greater.
    Relation::Relations rel;
    const char* other;
    // An exact match takes =x as plain text, and an empty condition no longer accepts every value.
    bool exact;
    bool match;
    const char* bound;   // the value x holds afterwards (null: unchanged, empty)
  };
  const Case cases[] = {
      {"variable binds", "=x", Relation::EQUAL, "red", false, true, "red"},
      {"variable against empty matches unbound", "=x", Relation::EQUAL, "", false, true, ""},
      {"exact compares =x as text", "=x", Relation::EQUAL, "red", true, false, ""},
      {"negated variable binds nothing", "=x-", Relation::EQUAL, "red", false, true, ""},
      {"constant equal", "red", Relation::EQUAL, "red", false, true, ""},
      {"constant differs", "red", Relation::EQUAL, "blue", false, false, ""},
      {"negated constant is inequality: differs", "red-", Relation::EQUAL, "blue", false, true, ""},
      {"negated constant is inequality: equal", "red-", Relation::EQUAL, "red", false, false, ""},
      {"greater than, 7 > 5", "5", Relation::GREATERTHAN, "7", false, true, ""},
      {"greater than, 3 > 5", "5", Relation::GREATERTHAN, "3", false, false, ""},
      {"contains", "ab", Relation::CONTAINS, "cabd", false, true, ""},
      {"does not contain", "ab", Relation::NOT_CONTAINS, "cabd", false, false, ""},
      {"nil wants nil", "nil", Relation::EQUAL, "nil", false, true, ""},
      {"nil against a value", "nil", Relation::EQUAL, "x", false, false, ""},
      {"explicit nil only for empty", "a", Relation::EQUAL, "nil", false, false, ""},
      {"empty matches anything", "", Relation::EQUAL, "q", false, true, ""},
      {"empty exact wants empty", "", Relation::EQUAL, "q", true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each row keeps a value bound to x from leaking into the next.
    SlotFixture f;
    ActrSlot mine = f.Lit(c.mine, c.rel);
    // The flag goes on the condition only; the slot it is matched with stays plain data.
    mine.SetSlotFlag(ActrSlot::COND);
    ActrSlot other = f.Lit(c.other);
    EXPECT_EQ(mine.MatchesProd(*f.prod, &other, c.exact, false), c.match);
    EXPECT_EQ(f.prod->vars.FindName("x")->val, c.bound);
  }
}

TEST(ActrChunks, ChunkValuedVariableMatchesUnderExact) {
  SlotFixture f;
  f.model->DefineChunkType("holder", "", "who");
  // The slot is declared to hold chunks of type item before one is stored in it.
  f.model->chunk_types.FindName("holder")->SetSlotChunkType("who", "item");
  ActrChunk* bob = f.model->DefineChunk("bob", "item");
  ActrChunk* amy = f.model->DefineChunk("amy", "item");
  ActrChunk* h = f.model->DefineChunk("h", "holder");
  h->SetSlotValChunk("who", bob);
  ActrSlot cond = f.Lit("=x");
  cond.SetSlotFlag(ActrSlot::COND);
  // the first pass binds x to the chunk, the second compares chunks
  ASSERT_TRUE(cond.MatchesProd(*f.prod, h->slots.FastEl(0), false, false));
  // The variable must hold the chunk itself rather than its name as text, since it serves as the
  // pattern in the exact comparison below.
  ActrSlot* x = f.prod->vars.FindName("x");
  EXPECT_EQ(x->val_type, ActrSlot::CHUNK);
  EXPECT_EQ(x->val_chunk.ptr(), bob);
  EXPECT_TRUE(x->MatchesProd(*f.prod, h->slots.FastEl(0), true, false));
  // amy has the same type and the same empty slot as bob, so the mismatch must come from which
  // chunk is bound, not from its contents.
  h->SetSlotValChunk("who", amy);
  EXPECT_FALSE(x->MatchesProd(*f.prod, h->slots.FastEl(0), true, false));
}

TEST(ActrChunks, MemoryMatchingEndsOnChunksThatPointAtEachOther) {
  ActrFixture f;
  ActrChunkType* node = f.model->DefineChunkType("node", "", "next", "tag");
  node->SetSlotChunkType("next", "node");
  ActrChunk* a = f.model->DefineChunk("a", "node");
  ActrChunk* b = f.model->DefineChunk("b", "node");
  a->SetSlotValChunk("next", b);
  b->SetSlotValChunk("next", a);
  a->SetSlotVal("tag", "t");
  b->SetSlotVal("tag", "t");
  // unnamed probes of the same cycle compare chunk by chunk
  ActrChunk* pa = new ActrChunk;
  ActrChunk* pb = new ActrChunk;
  // The probes live outside the model, so the test takes its own reference to each and drops both
  // at the end.
  taBase::Ref(pa);
  taBase::Ref(pb);
  pa->SetChunkType(node);
  pb->SetChunkType(node);
  pa->SetSlotValChunk("next", pb);
  pb->SetSlotValChunk("next", pa);
  pa->SetSlotVal("tag", "t");
  pb->SetSlotVal("tag", "t");
  // Comparing pa with a leads through next to pb with b, and from there back to pa with a, where
  // the comparison has to end instead of recursing without limit.
  EXPECT_TRUE(pa->MatchesMem(a, true, false));
  // The tag of pa still equals that of a, so a failure here shows that the chunk behind next is
  // compared by content too.
  pb->SetSlotVal("tag", "u");
  EXPECT_FALSE(pa->MatchesMem(a, true, false));
  // a subtype matches a pattern of its supertype; unrelated types never do
  ActrChunkType* sub = f.model->DefineChunkType("sub", "node", "extra");
  ActrChunk* s = f.model->DefineChunk("s", "sub");
  s->SetSlotVal("tag", "t");
  ActrChunk* probe = f.model->DefineChunk("probe", "node");
  probe->SetSlotVal("tag", "t");
  // The probe's empty next slot asks for nothing in a match that is not exact, and the subtype's
  // additional slot does not stand in the way.
  EXPECT_TRUE(probe->MatchesMem(s, false, false));
  f.model->DefineChunkType("alien", "", "next", "tag");
  ActrChunk* al = f.model->DefineChunk("al", "alien");
  al->SetSlotVal("tag", "t");
  // alien has the same slot names and the same tag, so only its unrelated type can cause the
  // refusal.
  EXPECT_FALSE(probe->MatchesMem(al, false, false));
  (void)sub;
  taBase::unRefDone(pa);
  taBase::unRefDone(pb);
}

// The second call differs in both value and relation, so the test shows that neither is partly
// overwritten.
TEST(ActrChunks, SecondValueForASlotIsReportedAndTheFirstKept) {
  ActrSlot s;
  s.name = "a";
  EXPECT_TRUE(s.SetVal("a", Relation::EQUAL));
  taMsgCapture cap;
  EXPECT_FALSE(s.SetVal("b", Relation::GREATERTHAN));
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Contains("chunk value had already been set"));
  EXPECT_EQ(s.val, "a");
  EXPECT_EQ(s.rel, Relation::EQUAL);
}

TEST(ActrChunks, MergeValsAndCopies) {
  ActrFixture f;
  f.model->DefineChunkType("t", "", "a", "b");
  ActrChunk* x = f.model->DefineChunk("x", "t");
  ActrChunk* y = f.model->DefineChunk("y", "t");
  x->SetSlotVal("a", "1");
  x->SetSlotVal("b", "2");
  // y sets only a, to an explicit nil, and leaves b empty, so one merge covers both an overwriting
  // and a skipped slot.
  y->SetSlotVal("a", "nil");
  EXPECT_TRUE(x->MergeVals(y));
  EXPECT_EQ(x->GetSlotValLiteral("a"), "nil");   // an explicit nil is a value
  EXPECT_EQ(x->GetSlotValLiteral("b"), "2");     // an empty slot leaves it
  f.model->DefineChunkType("u", "", "a");
  // u shares the slot a with t, yet the merge must be refused, because the types have to agree and
  // not just the slot names.
  ActrChunk* z = f.model->DefineChunk("z", "u");
  taMsgCapture cap;
  EXPECT_FALSE(x->MergeVals(z));
  EXPECT_TRUE(cap.Contains("chunk type mismatch"));
  ActrChunk c;
  c.CopyChunkData(x);
  EXPECT_EQ(c.name, "x_0");
  EXPECT_EQ(c.GetSlotValLiteral("b"), "2");
  // ln(n / (1 - d)) - d ln(t - t_new) = ln 4 - 0.5 ln 4
  x->time.n_act = 2;
  // The number under the first logarithm is 2 / (1 - 0.5) = 4, and the age is 5 - 1 = 4, so the
  // result is ln 2, about 0.69.
  x->time.t_new = 1;
  EXPECT_NEAR(x->ComputeBaseAct(5.0f, 0.5f), 0.5 * std::log(4.0), 1e-6);
  // With no uses the formula would take the logarithm of 0; the expected base level is 0 instead.
  x->time.n_act = 0;
  EXPECT_FLOAT_EQ(x->ComputeBaseAct(5.0f, 0.5f), 0.0f);
}

TEST(ActrChunks, MemoryMatchOfAChunkIsTheMatchOfItsSlots) {
  // every probe slot state against every memory slot state, as chunks and slot by slot (an
  // empty probe slot is passed over without reading the memory's slot when not exact), and
  // the retrieval's direct matcher against both
  ActrFixture f;
  ActrChunkType* ct = f.model->DefineChunkType("one", "", "v");
  // The chunk's name equals the literal x used below, so a literal can be compared with a chunk
  // value by name.
  ActrChunk* named_x = f.model->DefineChunk("x", "one");
  // a literal, or (lit null) a chunk value: named_x or none; neither: an empty literal
  struct State {
    const char* lit;
    bool chunk;
    ActrChunk* val;
  };
  // Six states on each side give 36 pairs, each tried with and without exact matching.
  const State states[] = {{nullptr, false, nullptr}, {"nil", false, nullptr}, {"x", false, nullptr},
                          {"y", false, nullptr},     {nullptr, true, named_x}, {nullptr, true, nullptr}};
  // Writes the chunk fields directly, which allows a slot of chunk type that holds no chunk; the
  // empty state leaves the slot as its type made it.
  auto set = [](ActrChunk& ck, const State& st) {
    if (st.lit) ck.SetSlotVal("v", st.lit);
    if (!st.chunk) return;
    ck.slots.FastEl(0)->val_type = ActrSlot::CHUNK;
    ck.slots.FastEl(0)->val_chunk = st.val;
  };
  // Counts the matches made by literals other than nil. Without this count, matchers that agreed
  // on refusing everything would pass all the comparisons.
  int direct_hits = 0;
  for (const State& pv : states) {
    for (const State& mv : states) {
      for (bool exact : {false, true}) {
        SCOPED_TRACE(testing::Message() << (pv.lit ? pv.lit : pv.val ? "*x" : "-") << " vs "
                                        << (mv.lit ? mv.lit : mv.val ? "*x" : "-") << (exact ? " exact" : ""));
        ActrChunk probe, mem;
        probe.SetChunkType(ct);
        mem.SetChunkType(ct);
        set(probe, pv);
        set(mem, mv);
        const bool m = probe.MatchesMem(&mem, exact, false);
        // The type has a single slot, so the verdict on the chunk and the verdict on that slot
        // must be equal.
        EXPECT_EQ(m, probe.slots.FastEl(0)->MatchesMem(mem.slots.FastEl(0), exact, false));
        // The direct matcher is called without an exact argument, so it is compared only with the
        // pass that is not exact.
        if (exact) continue;
        EXPECT_EQ(ActrMemProbe(&probe).Matches(&mem), m);
        direct_hits += m && pv.lit && std::string(pv.lit) != "nil";
      }
    }
  }
  // x: empty, x, *x and an empty chunk value; y: empty, y and an empty chunk value
  EXPECT_EQ(direct_hits, 7);
}
