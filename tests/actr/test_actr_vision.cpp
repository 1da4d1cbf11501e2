// The vision module: the visicon, location searches and their constraints, attention
// shifts and their latency, finsts, queries, parameters, and a model file that looks.

#include "actr_fixture.h"
#include "ActrVisionModule.h"

#include <fstream>

namespace {

struct VisFixture : ActrFixture {
  ActrVisionModule* vm;
  ActrChunkType* loc_t;
  VisFixture() {
    vm = model->VisionModule();
    model->Init();
    loc_t = model->sys_chunk_types.FindName("visual_location");
  }
  ActrBuffer* vis() const { return vm->buffer.ptr(); }
  ActrBuffer* locbuf() const { return vm->location_buffer.ptr(); }
  // a request chunk of type typ with the given literal slots
  ActrChunk* Req(const char* typ, SlotVals vals) {
    ActrChunk* ck = new ActrChunk;
    ck->SetChunkType(model->sys_chunk_types.FindName(typ));
    for (auto& v : vals) ck->SetSlotValLiteral(v.first, v.second);
    return ck;
  }
  void Send(ActrBuffer* dst, ActrChunk* ck, const char* params = "") {
    ActrEvent* ev = ActrEvent::NewEvent(model->cur_time, 0, proc(), vm, dst, "MODULE_REQUEST", params, nullptr, ck);
    taBase::Ref(ev);
    vm->ProcessEvent(*ev);
    taBase::unRefDone(ev);
  }
  // a find-location request; the name of the location found (a copy of it is now in the
  // buffer), "" if none
  taString Find(SlotVals vals, const char* params = "") {
    Send(locbuf(), Req("visual_location", vals), params);
    RunTo(model->cur_time);
    if (vm->IsError() || !locbuf()->IsFull() || !vm->found.ptr()) return taString();
    EXPECT_EQ(locbuf()->CurChunk()->GetSlotValLiteral("screen_x"), vm->found->GetSlotValLiteral("screen_x"));
    return vm->found->name;
  }
  void Attend(ActrChunk* loc) {
    ActrChunk* r = Req("move_attention", {});
    r->SetSlotValChunk("screen_pos", loc);
    Send(vis(), r);
  }
  // runs the events due up to t, and the clock on to t
  void RunTo(float t) {
    ActrFixture::RunTo(t);
    if (model->cur_time < t) model->cur_time = t;
  }
  ActrChunk* Put(const char* nm, float x, float y, float at) {
    model->cur_time = at;
    return vm->AddObjToVisIcon(nm, x, y, 1000, "text", nm);
  }
};

}  // namespace

TEST(ActrVision, ConfigurationTypesAndParameters) {
  VisFixture f;
  ASSERT_NE(f.vm, nullptr);
  EXPECT_EQ(f.model->modules.FastEl(4), f.vm);
  ASSERT_NE(f.vis(), nullptr);
  ASSERT_NE(f.locbuf(), nullptr);
  EXPECT_EQ(f.vis()->name, "visual");
  EXPECT_EQ(f.locbuf()->name, "visual_location");
  EXPECT_EQ(f.locbuf()->module.ptr(), f.vm);
  for (ActrBuffer* b : {f.vis(), f.locbuf()}) {
    EXPECT_TRUE(b->HasBufferFlag(ActrBuffer::STRICT_HARVEST));
    EXPECT_TRUE(b->HasBufferFlag(ActrBuffer::DM_MERGE));
  }
  ActrChunkType* cp = f.model->sys_chunk_types.FindName("char_primitive");
  ASSERT_NE(cp, nullptr);
  EXPECT_TRUE(cp->InheritsFromCT(f.loc_t));
  EXPECT_EQ(cp->slots.size, 12);
  // sub-types hold chunks in the slots their parents do (set after the sub-types were
  // defined), in a new model as in a reopened one
  for (auto [type, slot, holds] : {std::tuple{"char_primitive", "object", "visual_object"},
                                   {"text", "screen_pos", "visual_location"},
                                   {"phrase", "screen_pos", "visual_location"}}) {
    SCOPED_TRACE(type);
    ActrSlotType* st = f.model->sys_chunk_types.FindName(type)->slots.FindName(slot);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->val_type, ActrSlotType::CHUNK);
    ASSERT_NE(st->val_chunk_type.ptr(), nullptr);
    EXPECT_EQ(st->val_chunk_type->name, holds);
  }
  EXPECT_EQ(f.model->sys_chunks.FindName("dark_gray")->chunk_type->name, "color");
  EXPECT_EQ(f.model->sys_chunks.FindName("lowest")->chunk_type->name, "pm_constant");
  // parameters through the model, which offers them to the vision module
  f.model->SetParam("visual_num_finsts", 2);
  EXPECT_EQ(f.vm->params.n_finst, 2);
  f.model->SetParam("visual_attention_latency", 0.1);
  EXPECT_FLOAT_EQ(f.vm->attn.latency, 0.1f);
  f.model->SetParam("auto_attend", "t");
  EXPECT_TRUE(f.vm->attn.auto_attend);
  f.model->SetParam("visual_location_activation", 1.5);
  EXPECT_FLOAT_EQ(f.locbuf()->act_total, 1.5f);
  EXPECT_TRUE(f.vm->SetParam("visual_finst_span", 2.0, Variant()));
  EXPECT_FLOAT_EQ(f.vm->params.finst_span, 2.0f);
  EXPECT_FALSE(f.vm->SetParam("visual_nonsense", 1, Variant()));
  // the visicon stores numbers as their shortest text, and the object points back
  ActrChunk* loc = f.vm->AddObjToVisIcon("a", 12.5f, 3, 1080, "text", "A", "s", "red", "", "");
  EXPECT_EQ(loc->GetSlotValLiteral("screen_x"), "12.5");
  EXPECT_EQ(loc->GetSlotValLiteral("distance"), "1080");
  EXPECT_EQ(loc->name, "visual_location_0");
  ActrChunk* obj = loc->GetSlotValChunk("object");
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->GetSlotValChunk("screen_pos"), loc);
  EXPECT_EQ(obj->GetSlotValLiteral("status"), "s");
}

TEST(ActrVision, AnObjectKeepsTheNameItIsFoundBy) {
  VisFixture f;
  ActrChunk* a = f.vm->AddObject("star", "1", "", "", "", "");
  ActrChunk* b = f.vm->AddObject("star", "2", "", "", "", "");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->name, "star");
  EXPECT_EQ(f.vm->objects.size, 1);
  EXPECT_EQ(a->GetSlotValLiteral("value"), "2");
}

TEST(ActrVision, FindLocationConstraints) {
  VisFixture f;
  // an empty visicon: the search fails with the module's error state
  EXPECT_EQ(f.Find({}), "");
  EXPECT_TRUE(f.vm->IsError());
  EXPECT_EQ(f.CountRows("FIND_LOC_FAILURE"), 1);
  EXPECT_FALSE(f.locbuf()->IsFull());
  EXPECT_TRUE(f.vm->ProcessQuery(f.locbuf(), "state error"));

  ActrChunk* a = f.Put("a", 110, 50, 1.0f);
  ActrChunk* b = f.Put("b", 300, 50, 1.0f);
  ActrChunk* c = f.Put("c", 100, 80, 2.0f);
  // recency: the newest; among equal add times, the first
  EXPECT_EQ(f.Find({}), c->name);
  EXPECT_FALSE(f.vm->IsError());
  EXPECT_EQ(f.Find({{"kind", "text"}, {"screen_y", "50"}}), a->name);
  // extremes
  EXPECT_EQ(f.Find({{"screen_x", "lowest"}}), c->name);
  EXPECT_EQ(f.Find({{"screen_x", "highest"}}), b->name);
  EXPECT_EQ(f.Find({{"screen_y", "lowest"}}), a->name);
  // nearness to the attended location
  f.vm->attended = f.vm->visicon.FindName(c->name);
  f.vm->attended->SetSlotValLiteral("screen_y", "50");
  f.vm->attended->SetSlotValLiteral("screen_x", "100");
  EXPECT_EQ(f.Find({}, "nearest current"), c->name);   // itself, at distance 0
  EXPECT_EQ(f.Find({{"screen_y", "50"}}, "nearest current"), c->name);
  f.vm->attended->SetSlotValLiteral("screen_y", "80");
  EXPECT_EQ(f.Find({{"screen_y", "50"}}, "nearest current"), a->name);
  // current_y: the screen_y values compared with the attended one's (80): c at 80
  EXPECT_EQ(f.Find({}, "nearest current_y"), c->name);
  // nearest a named visicon chunk; an unknown name warns and leaves nearness off
  EXPECT_EQ(f.Find({{"screen_y", "50"}}, (taString("nearest ") + b->name).chars()), b->name);
  {
    taMsgCapture cap;
    EXPECT_EQ(f.Find({}, "nearest nothing"), c->name);
    EXPECT_TRUE(cap.Contains("nearest chunk name not found in visicon: nothing"));
  }
  {
    taMsgCapture cap;
    EXPECT_EQ(f.Find({}, "nearest clockwise"), c->name);
    EXPECT_TRUE(cap.Contains("clockwise and counterclockwise nearest tests not yet supported"));
  }
  // no location of that kind
  EXPECT_EQ(f.Find({{"kind", "oval"}}), "");
  EXPECT_TRUE(f.vm->IsError());
}

TEST(ActrVision, AttentionLatencyFinstsAndAttendedSearches) {
  VisFixture f;
  ActrChunk* a = f.Put("a", 10, 10, 1.0f);
  ActrChunk* b = f.Put("b", 20, 10, 1.0f);
  f.model->cur_time = 1.5f;
  f.Attend(a);
  EXPECT_TRUE(f.vm->IsBusy());
  EXPECT_EQ(f.vm->attended.ptr(), a);
  EXPECT_TRUE(a->HasChunkFlag(ActrChunk::RECENT));
  {
    // a second shift while encoding is ignored
    taMsgCapture cap;
    f.Attend(b);
    EXPECT_TRUE(cap.Contains("new request ignored"));
    EXPECT_EQ(f.CountRows("ABORT_VISION_REQ"), 1);
  }
  f.RunTo(1.5f + 0.08f);
  EXPECT_FALSE(f.vis()->IsFull());
  f.RunTo(1.5f + 0.085f);
  ASSERT_TRUE(f.vis()->IsFull());
  EXPECT_EQ(f.vis()->CurChunk()->GetSlotValLiteral("value"), "a");
  EXPECT_FALSE(f.vm->IsBusy());
  // attended nil excludes the finst's location, attended t searches the finsts
  EXPECT_EQ(f.Find({}, "attended nil"), b->name);
  EXPECT_EQ(f.Find({}, "attended t"), a->name);
  EXPECT_TRUE(f.vm->ProcessQuery(f.vis(), "attended"));
  {
    taMsgCapture cap;
    EXPECT_FALSE(f.vm->ProcessQuery(f.vis(), "attended-", true));
    EXPECT_TRUE(cap.Contains("query: attended- returned false"));
  }
  // once the finst is older than its span the location is eligible again
  f.model->cur_time = 1.5f + 3.01f;
  EXPECT_EQ(f.Find({{"screen_x", "10"}}, "attended nil"), a->name);
  EXPECT_FALSE(a->HasChunkFlag(ActrChunk::RECENT));
  EXPECT_EQ(f.vm->finsts.size, 0);
  // a move request without a location fails with the reason logged
  ActrChunk* r = f.Req("move_attention", {});
  f.Send(f.vis(), r);
  EXPECT_TRUE(f.vm->IsError());
  EXPECT_EQ(f.CountRows("MOVE_ATTN_FAILURE"), 1);
}

TEST(ActrVision, TheOldestFinstGivesWay) {
  VisFixture f;
  std::vector<ActrChunk*> locs;
  for (int i = 0; i < 5; ++i) locs.push_back(f.Put(taString(i).chars(), (float)i, 0, 0.0f));
  for (int i = 0; i < 5; ++i) {
    f.model->cur_time = 1.0f + 0.1f * (float)i;
    f.vm->UpdateFinsts(locs[i]);
  }
  ASSERT_EQ(f.vm->finsts.size, 4);
  EXPECT_EQ(f.vm->finsts.FastEl(0), locs[4]);   // in the oldest one's place
  EXPECT_FALSE(locs[0]->HasChunkFlag(ActrChunk::RECENT));
  EXPECT_TRUE(locs[1]->HasChunkFlag(ActrChunk::RECENT));
  // attending a location that holds a finst refreshes it, never lists it twice
  f.vm->UpdateFinsts(locs[2]);
  EXPECT_EQ(f.vm->finsts.size, 4);
  EXPECT_FLOAT_EQ(locs[2]->time.t_act, 1.4f);
}

TEST(ActrVision, AutoAttendShiftsAttentionToTheFoundLocation) {
  VisFixture f;
  f.vm->attn.auto_attend = true;
  ActrChunk* a = f.Put("a", 10, 10, 0.0f);
  f.model->cur_time = 1.0f;
  EXPECT_EQ(f.Find({}), a->name);
  f.RunTo(1.0f + 0.05f + 0.085f);
  EXPECT_EQ(f.vm->attended.ptr(), a);
  ASSERT_TRUE(f.vis()->IsFull());
  EXPECT_EQ(f.vis()->CurChunk()->GetSlotValLiteral("value"), "a");
}

TEST(ActrVision, AModelFindsAttendsAndReadsFromItsFile) {
  ActrFixture f;
  const taString path = taString(testing::TempDir().c_str()) + "look.actr";
  std::ofstream(path.chars())
      << "(sgp :visual-attention-latency 0.1)\n"
         "(chunk-type task state value)\n(add-dm (g isa task state start))\n(goal-focus g)\n"
         "(p find =goal> isa task state start ==> =goal> state look\n"
         "   +visual-location> isa visual-location screen-x lowest)\n"
         "(p attend =goal> isa task state look =visual-location> isa visual-location ?visual> state free\n"
         "   ==> =goal> state read +visual> isa move-attention screen-pos =visual-location)\n"
         "(p read =goal> isa task state read =visual> isa visual-object value =v\n"
         "   ==> =goal> state done value =v)\n";
  taMsgCapture cap;
  ASSERT_TRUE(f.model->LoadActrFile(path)) << cap.Last();
  ActrVisionModule* vm = f.model->VisionModule();
  EXPECT_FLOAT_EQ(vm->attn.latency, 0.1f);
  vm->AddObjToVisIcon("right", 200, 10, 1000, "text", "R");
  vm->AddObjToVisIcon("left", 20, 10, 1000, "text", "L");
  f.model->Run();
  ActrChunk* g = f.goal_buf()->CurChunk();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetSlotValLiteral("state"), "done");
  EXPECT_EQ(g->GetSlotValLiteral("value"), "L");
  // find at 0.05, attend fires at 0.10, the object is there at 0.20, read fires at 0.25
  EXPECT_NEAR(f.model->cur_time, 0.25f, 1e-5);
  EXPECT_EQ(cap.errors(), 0) << cap.Last();
}
