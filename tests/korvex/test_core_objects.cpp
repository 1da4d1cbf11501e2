// Object life: ownership by lists, smart references, change signals, user data and the
// report calls.
#include <gtest/gtest.h>

#include "taList.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "taSigLink.h"
#include "taSmartRef.h"
#include "taVersion.h"
#include "UserDataItem.h"

#include <algorithm>
#include <memory>
#include <vector>

// counts the unlinking and destruction that removal must run
class ObjTrack : public taNBase {
 public:
  // Both counters are shared by all instances and keep their values across tests, so a test that
  // reads them must reset them first.
  static int cut_links;
  static int destroyed;
  int val;
  // Counts, then passes on to the base class so that the real unlinking still takes place.
  void CutLinks() override { ++cut_links; inherited::CutLinks(); }
  TA_SIMPLE_BASEFUNS(ObjTrack, taNBase);
 private:
  void Initialize() { val = 0; }
  void Destroy() { ++destroyed; }
};
int ObjTrack::cut_links = 0;
int ObjTrack::destroyed = 0;

// Owns a reference and is told through SmartRef_SigDestroying when its target goes away.
class ObjHolder : public taNBase {
 public:
  taSmartRefT<ObjTrack> ref;
  int lost = 0;                 // times the referenced object went away
  // Kept only to compare addresses; the object it names is gone once the callback has finished.
  const taBase* lost_obj = nullptr;
  void SmartRef_SigDestroying(taSmartRef* r, taBase* obj) override {
    ++lost;
    lost_obj = obj;
  }
  TA_BASEFUNS_NOCOPY(ObjHolder, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};

// has no owner and so no room for user data
class ObjPlain : public taBase {
 public:
  TA_BASEFUNS_NOCOPY(ObjPlain, taBase);
 private:
  void Initialize() {}
  void Destroy() {}
};

TA_TYPE_REG(ObjTrack, taNBase, "an object that counts its unlinking", "") {
  reg.Member(&ObjTrack::val, "val", "", "a value");
}
TA_TYPE_REG(ObjHolder, taNBase, "holds a smart reference", "") {
  reg.Member(&ObjHolder::ref, "ref", "", "the referenced object");
}
TA_TYPE_REG(ObjPlain, taBase, "an object without owner", "") {}

namespace {
// Stores the signal codes in order of arrival, so a test can compare a whole sequence. Destruction
// of the link arrives through its own callback and is counted separately.
struct SigRecorder : ISigLinkClient {
  std::vector<int> sigs;
  int destroying = 0;
  void SigLinkRecv(taSigLink*, int sls, void*, void*) override { sigs.push_back(sls); }
  void SigLinkDestroying(taSigLink*) override { ++destroying; }
};
}  // namespace

// ---------------------------------------------------------------- ownership

TEST(CoreObjects, ListOwnsAndRemovalUnlinksAndDeletes) {
  ObjTrack::cut_links = ObjTrack::destroyed = 0;
  {
    taList<ObjTrack> l;
    ObjTrack* a = l.New(2);
    ASSERT_EQ(l.size, 2);
    // New returns the last element it made, not the first.
    EXPECT_EQ(a, l.SafeEl(1));
    for (ObjTrack* e : l) {
      EXPECT_EQ(e->GetOwner(), &l);
      EXPECT_EQ(e->GetRefn(), 1);
    }
    EXPECT_EQ(l[0]->name, "ObjTrack_0");
    EXPECT_EQ(l.FindName("ObjTrack_1"), a);

    // The list held the only count on this element, so removal both unlinks and deletes it.
    EXPECT_TRUE(l.RemoveIdx(0));
    EXPECT_EQ(ObjTrack::cut_links, 1);
    EXPECT_EQ(ObjTrack::destroyed, 1);
    EXPECT_EQ(l.size, 1);
    EXPECT_FALSE(l.RemoveIdx(1));
    // Unlike SafeEl, RemoveIdx does not count negative indices from the end.
    EXPECT_FALSE(l.RemoveIdx(-1));

    auto* b = new ObjTrack;
    EXPECT_TRUE(l.Add(b));
    // The refused second Add must not raise the count either; the 2 seen after linking below is
    // one for l and one for links.
    EXPECT_FALSE(l.Add(b));          // already there
    EXPECT_EQ(b->GetOwner(), &l);
    EXPECT_EQ(l.size, 2);

    // linking only references: removal leaves the owner and the object alone
    taList<ObjTrack> links;
    EXPECT_TRUE(links.Link(b));
    EXPECT_EQ(b->GetRefn(), 2);
    EXPECT_TRUE(links.RemoveEl(b));
    EXPECT_EQ(b->GetRefn(), 1);
    EXPECT_EQ(b->GetOwner(), &l);
    EXPECT_EQ(ObjTrack::destroyed, 1);
    EXPECT_EQ(ObjTrack::cut_links, 1);

    // an element someone else still counts survives its removal, unlinked and unowned
    taBase::Ref(b);
    EXPECT_TRUE(l.RemoveEl(b));
    EXPECT_EQ(ObjTrack::cut_links, 2);
    EXPECT_EQ(ObjTrack::destroyed, 1);
    EXPECT_EQ(b->GetOwner(), nullptr);
    EXPECT_EQ(b->GetRefn(), 1);
    taBase::unRefDone(b);
    EXPECT_EQ(ObjTrack::destroyed, 2);
  }
  EXPECT_EQ(ObjTrack::destroyed, 3);   // the list took its remaining element with it
}

TEST(CoreObjects, ListRefusesObjectsOfTheWrongType) {
  taList<ObjTrack> l;
  taMsgCapture cap;
  // Lives on the stack, so a list that took it in would later delete something that never came
  // from new.
  taNBase stray;
  EXPECT_FALSE(l.Add_(&stray));
  EXPECT_EQ(l.size, 0);
  EXPECT_EQ(cap.Last(taMisc::MSG_ERROR), "Add object of type taNBase does not fit a list of ObjTrack");
  EXPECT_EQ(l.New(1, taNBase::StatTypeDef()), nullptr);
  EXPECT_EQ(cap.Last(taMisc::MSG_ERROR), "New type taNBase does not fit a list of ObjTrack");
  EXPECT_EQ(l.New(1, taBase::StatTypeDef()), nullptr);
  // One error for each refusal: the Add_ and both New calls.
  EXPECT_EQ(cap.errors(), 3);
  EXPECT_EQ(l.size, 0);
}

// ---------------------------------------------------------------- smart references

TEST(CoreObjects, SmartRefClearsWhenTargetDies) {
  taList<ObjTrack> l;
  ObjTrack* a = l.New(1);
  ObjTrack* b = l.New(1);
  ObjHolder h;
  h.ref = a;
  EXPECT_EQ(h.ref.ptr(), a);
  EXPECT_EQ(h.ref.GetOwner(), &h);
  // The list's own count is the only one.
  EXPECT_EQ(a->GetRefn(), 1);            // a reference does not keep its target alive
  l.RemoveEl(a);
  EXPECT_TRUE(h.ref.isNull());
  EXPECT_EQ(h.lost, 1);
  // Compares addresses only, as the object a pointed to no longer exists.
  EXPECT_EQ(h.lost_obj, a);

  // re-pointing drops the old target's link: its death no longer concerns us
  h.ref = b;
  ObjTrack* c = l.New(1);
  // Must also take h.ref off the client list of b; if it stayed there, removing b would clear the
  // reference or raise lost to 2.
  h.ref = c;
  l.RemoveEl(b);
  EXPECT_EQ(h.ref.ptr(), c);
  EXPECT_EQ(h.lost, 1);

  // a reference that goes first leaves nothing behind on its target
  {
    taSmartRefT<ObjTrack> tmp;
    tmp = c;
    // One client is h.ref, the other tmp; the destructor of tmp takes the second one off again.
    EXPECT_EQ(c->sig_link()->clients().size(), 2u);
  }
  EXPECT_EQ(c->sig_link()->clients().size(), 1u);

  // a reference of one type holds nothing else
  taNBase other;
  // The reference held c until now. An object of the wrong type empties it and does not leave the
  // old target in place.
  h.ref.set(&other);
  EXPECT_TRUE(h.ref.isNull());
}

TEST(CoreObjects, SmartPtrCountsAndStillClears) {
  auto* t = new ObjTrack;
  // Gives the test a count of its own, so the object survives when p goes out of scope and drops
  // the count from 2 to 1.
  taBase::Ref(t);
  {
    taSmartPtrT<ObjTrack> p;
    p = t;
    EXPECT_EQ(t->GetRefn(), 2);
  }
  EXPECT_EQ(t->GetRefn(), 1);
  taSmartPtrT<ObjTrack> p2;
  p2 = t;
  delete t;                 // destroyed regardless of the count
  // p2 must have been cleared by the deletion, or its destructor would lower the count of freed
  // memory.
  EXPECT_TRUE(p2.isNull());
}

// ---------------------------------------------------------------- signals

TEST(CoreObjects, StructUpdateNestsAndSignalsOnlyTheOutermost) {
  // Declared before the list, so the client outlives the object it listens to.
  SigRecorder rec;
  taList<ObjTrack> l;
  ASSERT_TRUE(l.AddSigClient(&rec));
  // A client is registered once; a second entry would deliver each signal twice.
  EXPECT_FALSE(l.AddSigClient(&rec));
  // The nesting depth runs 1, 2, 1, 0. The begin signal goes out on leaving 0 and the end signal
  // on returning to it.
  l.StructUpdate(true);
  l.StructUpdate(true);
  EXPECT_TRUE(l.InStructUpdate());
  l.StructUpdate(false);
  EXPECT_TRUE(l.InStructUpdate());
  l.StructUpdate(false);
  EXPECT_FALSE(l.InStructUpdate());
  // The depth must stay at 0: going negative would swallow the begin signal of the next update,
  // the one for New(3) below.
  l.StructUpdate(false);      // unbalanced end: ignored
  EXPECT_EQ(rec.sigs, (std::vector<int>{SLS_STRUCT_UPDATE_BEGIN, SLS_STRUCT_UPDATE_END}));

  // making three elements is one structure change around three inserts
  rec.sigs.clear();
  l.New(3);
  EXPECT_EQ(rec.sigs, (std::vector<int>{SLS_STRUCT_UPDATE_BEGIN, SLS_LIST_ITEM_INSERT, SLS_LIST_ITEM_INSERT,
                                        SLS_LIST_ITEM_INSERT, SLS_STRUCT_UPDATE_END}));
  rec.sigs.clear();
  l[0]->UpdateAfterEdit();   // the element's own link, not the list's
  EXPECT_TRUE(rec.sigs.empty());
  l.UpdateAfterEdit();
  EXPECT_EQ(rec.sigs, (std::vector<int>{SLS_ITEM_UPDATED}));
  EXPECT_TRUE(l.RemoveSigClient(&rec));
  l.SigEmitUpdated();
  // Still the one signal from before the client was removed.
  EXPECT_EQ(rec.sigs.size(), 1u);
}

TEST(CoreObjects, ClientsAreToldOfDestruction) {
  // Has to outlive t, whose destructor calls into it.
  SigRecorder rec;
  {
    ObjTrack t;
    t.AddSigClient(&rec);
  }
  // The deleting signal comes through the ordinary receive call, in addition to the separate
  // destroying callback.
  EXPECT_EQ(rec.sigs, (std::vector<int>{SLS_ITEM_DELETING}));
  EXPECT_EQ(rec.destroying, 1);
}

// ---------------------------------------------------------------- user data

TEST(CoreObjects, UserDataSetGetRemove) {
  ObjTrack t;
  // Asking an object that holds no user data gives a plain negative answer from each of these
  // calls.
  EXPECT_FALSE(t.HasUserData("pinned"));
  EXPECT_FALSE(t.GetUserData("pinned").isValid());
  EXPECT_EQ(t.GetUserDataItem("pinned"), nullptr);
  EXPECT_FALSE(t.RemoveUserData("pinned"));

  SigRecorder rec;
  t.AddSigClient(&rec);
  UserDataItem* it = t.SetUserData("pinned", true);
  ASSERT_NE(it, nullptr);
  t.SetUserData("width", 3.5);
  EXPECT_TRUE(t.GetUserDataAsBool("pinned"));
  EXPECT_DOUBLE_EQ(t.GetUserData("width").toDouble(), 3.5);
  EXPECT_EQ(t.GetUserDataItem("pinned"), it);
  EXPECT_EQ(it->GetOwner(), t.GetUserDataList());
  // Setting an existing key changes its item in place, so the pointer in it stays good and the
  // list remains at two entries.
  EXPECT_EQ(t.SetUserData("pinned", false), it);   // same item, new value
  EXPECT_FALSE(t.GetUserDataAsBool("pinned"));
  EXPECT_EQ(t.GetUserDataList()->size, 2);
  // Three sets so far: pinned, width, and pinned again.
  EXPECT_EQ(std::count(rec.sigs.begin(), rec.sigs.end(), (int)SLS_USER_DATA_UPDATED), 3);
  // The third argument turns the signal off, so the count stays at 3.
  t.SetUserData("quiet", 1, false);
  EXPECT_EQ(std::count(rec.sigs.begin(), rec.sigs.end(), (int)SLS_USER_DATA_UPDATED), 3);

  // a clone carries the user data; removing from one leaves the other
  std::unique_ptr<taBase> c(t.Clone());
  EXPECT_DOUBLE_EQ(c->GetUserData("width").toDouble(), 3.5);
  // The clone has items of its own, which is why removing width from t cannot affect it.
  EXPECT_NE(c->GetUserDataItem("width"), t.GetUserDataItem("width"));
  EXPECT_TRUE(t.RemoveUserData("width"));
  EXPECT_FALSE(t.HasUserData("width"));
  EXPECT_TRUE(c->HasUserData("width"));
  t.RemoveSigClient(&rec);

  ObjPlain p;
  taMsgCapture cap;
  // Setting fails with null and one error, while asking, as below, is just false.
  EXPECT_EQ(p.SetUserData("k", 1), nullptr);
  EXPECT_EQ(cap.Last(taMisc::MSG_ERROR), "SetUserData this object cannot hold user data");
  EXPECT_FALSE(p.HasUserData("k"));
}

// ---------------------------------------------------------------- reports

TEST(CoreObjects, TestErrorJoinsMethodAndPiecesWithSingleSpaces) {
  taList<ObjTrack> l;
  ObjTrack* t = l.New(1, nullptr, "unit_a");
  taMsgCapture cap;
  // Returns the condition itself, so a caller can test and report in one step; when it is false,
  // no message is made.
  EXPECT_FALSE(t->TestError(false, "Never", "quiet"));
  EXPECT_FALSE(t->TestWarning(false, "Never", "quiet"));
  EXPECT_TRUE(cap.msgs.empty());

  EXPECT_TRUE(t->TestError(true, "FindUnitNamedIdx", "name:", "a b", "not found in unit_names"));
  ASSERT_EQ(cap.msgs.size(), 1u);
  // The space inside the piece "a b" is kept; only the joints between pieces are added.
  EXPECT_EQ(cap.msgs[0].text, "FindUnitNamedIdx name: a b not found in unit_names");
  EXPECT_EQ(cap.msgs[0].level, taMisc::MSG_ERROR);
  EXPECT_EQ(cap.msgs[0].obj_type, "ObjTrack");
  // The list has neither name nor owner, so the path is just the element's name in quotes and
  // brackets.
  EXPECT_EQ(cap.msgs[0].obj_path, "[\"unit_a\"]");

  struct Case { taString got, want; };
  cap.Clear();
  // Eight pieces after the method name must all reach the text, in order.
  t->TestError_impl(true, "F", "1", "2", "3", "4", "5", "6", "7", "8");
  t->TestWarning(true, "W", "x", "", "y", 3);        // empty pieces drop out, numbers convert
  taMisc::Error("a", "b", "c", "d", "e", "f", "g", "h", "i");
  taMisc::Warning("only");
  taMisc::Info("i1", "", "i2");
  ASSERT_EQ(cap.msgs.size(), 5u);
  for (Case c : {Case{cap.msgs[0].text, "F 1 2 3 4 5 6 7 8"}, Case{cap.msgs[1].text, "W x y 3"},
                 Case{cap.msgs[2].text, "a b c d e f g h i"}, Case{cap.msgs[3].text, "only"},
                 Case{cap.msgs[4].text, "i1 i2"}}) {
    EXPECT_EQ(c.got, c.want);
  }
  // One error comes from the object and one from taMisc, and the two warnings likewise. With the
  // single info that accounts for all five messages.
  EXPECT_EQ(cap.errors(), 2);
  EXPECT_EQ(cap.warnings(), 2);
  EXPECT_EQ(cap.Count(taMisc::MSG_INFO), 1);
}

TEST(CoreObjects, CheckErrorClearsTheFlagAndReportsUnlessQuiet) {
  taMsgCapture cap;
  bool rval = true;
  EXPECT_FALSE(taMisc::CheckError(false, false, rval, "fine"));
  EXPECT_TRUE(rval);
  // The second argument means quiet: the message is dropped, but the flag is still cleared and the
  // result is still true.
  EXPECT_TRUE(taMisc::CheckError(true, true, rval, "quiet"));
  EXPECT_FALSE(rval);
  EXPECT_EQ(cap.errors(), 0);
  rval = true;
  EXPECT_TRUE(taMisc::CheckError(true, false, rval, "spec", "is", "missing"));
  EXPECT_FALSE(rval);
  EXPECT_EQ(cap.Last(taMisc::MSG_ERROR), "spec is missing");
  // a later passing check does not set the flag back
  EXPECT_FALSE(taMisc::CheckError(false, false, rval, "fine"));
  EXPECT_FALSE(rval);
}

TEST(CoreObjects, CaptureRestoresThePreviousSink) {
  taMsgCapture outer;
  {
    // Takes over as the sink while it lives and hands back to outer in its destructor, so captures
    // must end in the reverse order of their creation.
    taMsgCapture inner;
    taMisc::Error("to inner");
    EXPECT_EQ(inner.errors(), 1);
  }
  taMisc::Error("to outer");
  // Just one: the message sent to inner did not reach outer as well.
  EXPECT_EQ(outer.errors(), 1);
  EXPECT_EQ(outer.Last(), "to outer");
}

TEST(CoreObjects, WithoutAUserAConfirmationIsPrintedWithTheAnswerTaken) {
  // Output has to be captured before the call and collected before the checks, so that a failure
  // report does not end up in the captured text.
  testing::internal::CaptureStdout();
  const bool ok = taMisc::Confirm("Configuring the layers:\n\n connect the inputs yourself:\n\n");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ok);
  // The newlines at the end of the question are dropped so that the answer follows on the same
  // line; the blank line in the middle stays.
  EXPECT_EQ(out, "Configuring the layers:\n\n connect the inputs yourself: [Ok: no one to answer in a batch run]\n");
  // a question of another kind is answered as before, without a line
  testing::internal::CaptureStdout();
  // 0 is the first choice, A.
  EXPECT_EQ(taMisc::Choice("Which?", "A", "B"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // a capture still sees the confirmation as a question
  taMsgCapture cap;
  taMisc::Confirm("sure?");
  ASSERT_EQ(cap.questions.size(), 1u);
  EXPECT_EQ(cap.questions[0], "sure?");
}

// ---------------------------------------------------------------- versions

TEST(CoreObjects, VersionParsing) {
  struct Case { const char* txt; bool ok; int mj, mn, st, bld; const char* back; };
  // A leading v, surrounding spaces and trailing letters are tolerated, and parts not given are 0.
  // Without a leading number there is no version.
  for (Case c : {Case{"8.2.0", true, 8, 2, 0, 0, "8.2.0"}, Case{"v8.2.1.5", true, 8, 2, 1, 5, "8.2.1.5"},
                 Case{"8.2", true, 8, 2, 0, 0, "8.2.0"}, Case{" 10.11.12 ", true, 10, 11, 12, 0, "10.11.12"},
                 Case{"8.2beta", true, 8, 2, 0, 0, "8.2.0"}, Case{"", false, 0, 0, 0, 0, "0.0.0"},
                 Case{"beta", false, 0, 0, 0, 0, "0.0.0"}, Case{"999999999.1", true, 999999999, 1, 0, 0, "999999999.1.0"},
                 // a part past 9 digits would overflow an int: no version
                 Case{"8.3333333333333333333p", false, 0, 0, 0, 0, "0.0.0"}}) {
    SCOPED_TRACE(c.txt);
    // Starts with 7 in each field, so a part that parsing left untouched would show: "8.2" must
    // give step 0, and a refused text must leave zeros.
    taVersion v(7, 7, 7, 7);
    EXPECT_EQ(v.setFromString(c.txt), c.ok);
    EXPECT_EQ(v.major, c.mj);
    EXPECT_EQ(v.minor, c.mn);
    EXPECT_EQ(v.step, c.st);
    EXPECT_EQ(v.build, c.bld);
    EXPECT_EQ(v.toString(), c.back);
  }
  taVersion v("8.2.0");
  EXPECT_TRUE(v.GtEq(8, 2, 0));
  // The minor number decides before the step is looked at, so 8.2.0 is above 8.1.9 although 0 is
  // less than 9.
  EXPECT_TRUE(v.Gt(8, 1, 9));
  EXPECT_TRUE(v.Lt(8, 10));      // numeric, not text, order
  EXPECT_FALSE(v.Gt(8, 2, 0));
  EXPECT_TRUE(taVersion("8.2.0") == taVersion(8, 2, 0));
  // A build left out counts as 0, which puts 8.2.0 just below 8.2.0.1.
  EXPECT_TRUE(taVersion("8.2.0") < taVersion("8.2.0.1"));
}
