// Operations that take a type, called from scripts: the type is given by its name. Each one
// hands back or sets an object of that type; a type of the wrong kind (or one that cannot be
// made) is refused by the operation before it changes anything, and a name no type has, or an
// object given for the type, is an error of the script's line. "Nothing changed" is checked
// against a description of the whole network taken before the call: its layers, projections,
// spec tree and spec pointers, each object by identity.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Connection.h"
#include "RecvCons.h"
#include "UnitSpec.h"
#include "net_fixture.h"
#include "taMsgSink.h"
#include "ZscScript.h"
#include "ZscStandaloneHost.h"

namespace {

// A concrete layer type that differs from the Layer type the fixture's layers have. Its name alone
// shows in a row's result whether a layer was made or replaced with the requested type. Rows for
// groups, specs and units also pass it as a type of the wrong kind.
class TypeArgLayer : public Layer {
  TA_BASEFUNS_NOCOPY(TypeArgLayer, Layer);
 private:
  void Initialize() {}
  void Destroy() {}
};

// a kind of layer that cannot be made
class TypeArgAbstractLayer : public Layer {
 public:
  // Nothing overrides this pure virtual, which is what keeps the class abstract. The class is
  // still a kind of Layer, so it passes the kind check and reaches the separate refusal for types
  // that cannot be made. With a body here, the rows that expect "it is abstract" would fail.
  virtual void Required() = 0;
  TA_BASEFUNS_NOCOPY(TypeArgAbstractLayer, Layer);
 private:
  void Initialize() {}
  void Destroy() {}
};

// Serves in both directions: it is a right type for the two SetUnitType calls and a wrong one
// where a layer or a connection type is wanted.
class TypeArgUnit : public Unit {
  TA_BASEFUNS_NOCOPY(TypeArgUnit, Unit);
 private:
  void Initialize() {}
  void Destroy() {}
};

class TypeArgCon : public Connection {
 public:
  float extra;
  TA_SIMPLE_BASEFUNS(TypeArgCon, Connection);
 private:
  // This is the one class here with a field of its own, so its Initialize is the one with
  // something to set.
  void Initialize() { extra = 0.0f; }
  void Destroy() {}
};

// a kind of unit spec that cannot be made
class TypeArgAbstractSpec : public UnitSpec {
 public:
  // Plays the same part for specs: the type is a kind of UnitSpec, so only its being abstract can
  // get it refused.
  virtual void Required() = 0;
  TA_BASEFUNS_NOCOPY(TypeArgAbstractSpec, UnitSpec);
 private:
  void Initialize() {}
  void Destroy() {}
};

}  // namespace

// The scripts name these types as text, so each is registered under its class name. An empty body
// means that the type adds no members of its own.
TA_TYPE_REG(TypeArgLayer, Layer, "a layer type of the type-argument tests", "") {}
TA_TYPE_REG(TypeArgAbstractLayer, Layer, "a layer type that cannot be made", "") {}
TA_TYPE_REG(TypeArgUnit, Unit, "a unit type of the type-argument tests", "") {}
TA_TYPE_REG(TypeArgCon, Connection, "a connection type with one extra variable", "") {
  reg.Member(&TypeArgCon::extra, "extra", "", "an extra variable");
}
TA_TYPE_REG(TypeArgAbstractSpec, UnitSpec, "a unit spec type that cannot be made", "") {}

namespace {

// The address tells apart two objects with the same name and type, so an object swapped for an
// equal-looking one still changes the description.
std::string Id(const taBase* o) {
  char buf[32];
  snprintf(buf, sizeof buf, "%p", static_cast<const void*>(o));
  return buf;
}
// Type pointers may be unset, so null gets a text of its own and a change between unset and set is
// visible.
std::string Name(const TypeDef* td) { return td ? td->name.str() : "NULL"; }

// Appends one group of specs and calls itself for the children of each, so the brackets record the
// depth. With "us" holding "kid", addresses A and B and kid's type T, the text is
// "[us:UnitSpec@A[kid:T@B[] ] ]". A spec moved from child to sibling therefore changes the text
// even if no spec is added or lost.
void DescribeSpecs(const BaseSpec_Group& g, std::string& out) {
  out += "[";
  FOREACH_LEAF(BaseSpec, sp, g) {
    out += sp->GetName().str() + ":" + sp->GetTypeDef()->name.str() + "@" + Id(sp);
    DescribeSpecs(sp->children, out);
    out += " ";
  }
  out += "]";
}

// what the rows may change, each object by identity
std::string Describe(Network* net) {
  // The text is compared as a whole before and after a script, so this code must only read the
  // network and visit it in the same order each time.
  std::string out;
  FOREACH_LEAF(Layer, lay, net->layers) {
    // The spec pointer is written as three parts, its type, its base type and the object it points
    // to, because a call such as SetBaseType could alter one and leave the others.
    out += lay->GetName().str() + ":" + lay->GetTypeDef()->name.str() + "@" + Id(lay) + " units " +
           Name(lay->units.el_typ) + " spec " + Name(lay->unit_spec.type) + "/" + Name(lay->unit_spec.base_type) +
           "@" + Id(lay->unit_spec.SPtr()) + " leaves " + std::to_string(lay->units.leaves);
    FOREACH_LEAF(Projection, p, lay->projections)
      out += " prjn@" + Id(p) + " " + Name(p->con_type) + " " + Name(p->recvcons_type) + " " + Name(p->sendcons_type);
    // The first group of the first unit stands for the built connections; it is the very group
    // that the BaseCons::SetConType row addresses in "hid". Both size tests must come before the
    // access: layers have no units until the network is built, and the units of "in" receive from
    // nothing.
    if (lay->units.leaves > 0 && lay->units.Leaf(0)->recv.size > 0)
      out += " recv " + Name(lay->units.Leaf(0)->recv.FastEl(0)->con_type);
    out += "\n";
  }
  // The loop over leaves yields layers, not the groups that hold them, so an empty group such as
  // "gp" would go unseen without this second loop. It lists the groups directly under the
  // network's layers.
  for (int i = 0; i < net->layers.gp.size; ++i) {
    taGroup_impl* g = net->layers.gp.FastEl(i);
    out += "group " + g->GetName().str() + ":" + g->GetTypeDef()->name.str() + "@" + Id(g) + "\n";
  }
  DescribeSpecs(net->specs, out);
  // The network's own type and address are included for the row that tries to change the type of
  // the network itself.
  return out + " net:" + net->GetTypeDef()->name.str() + "@" + Id(net);
}

}  // namespace

// Each row runs one script on a fresh network and is judged on four things: the number and text of
// the errors, the run status, the returned text, and whether the network's description stayed the
// same. A row depends on no other, so rows can be added or reordered freely.
TEST(TypeArguments, ScriptsGiveTypesByNameAndWrongKindsChangeNothing) {
  struct Case {
    const char* what;
    const char* text;   // returns what the operation handed back
    // Matched as a part of the captured messages, so a row may leave out the start of a message.
    const char* says;   // the error, "" for none
    const char* want;   // the script's result; "" = its line fails
    // True only lifts the comparison and does not demand a change, so such a row has to prove its
    // effect through the text it returns.
    bool changes;       // the network may change (else it must stay as it was)
    bool built = false;
  } cases[] = {
      // layers and layer groups
      {"FindMakeLayer makes one of the type", "bool made; Layer* l = net.FindMakeLayer(\"new\", \"TypeArgLayer\", made); return l.GetTypeName() + \" \" + made;",
       "", "TypeArgLayer true", true},
      {"FindMakeLayer replaces one of another type", "bool made; Layer* l = net.FindMakeLayer(\"hid\", \"TypeArgLayer\", made); return l.GetTypeName() + \" \" + made + \" \" + net.layers.leaves;",
       "", "TypeArgLayer true 2", true},
      {"FindMakeLayer with NULL finds the layer", "bool made = true; Layer* l = net.FindMakeLayer(\"hid\", NULL, made); return String(l == hid) + \" \" + made;",
       "", "true false", false},
      {"FindMakeLayer with an empty name finds the layer", "bool made = true; Layer* l = net.FindMakeLayer(\"hid\", \"\", made); return String(l == hid) + \" \" + made;",
       "", "true false", false},
      {"FindMakeLayer of a type that is no layer", "bool made = true; Layer* l = net.FindMakeLayer(\"hid\", \"TypeArgUnit\", made); return String(l == NULL) + \" \" + made;",
       "FindMakeLayer type: TypeArgUnit is not a kind of Layer", "true false", false},
      {"FindMakeLayer of a layer type that cannot be made", "bool made = true; Layer* l = net.FindMakeLayer(\"hid\", \"TypeArgAbstractLayer\", made); return String(l == NULL) + \" \" + made;",
       "FindMakeLayer type TypeArgAbstractLayer cannot be made (it is abstract)", "true false", false},
      {"FindMakeLayer of an unknown type", "net.FindMakeLayer(\"hid\", \"TypeArgLayr\");",
       "method Network::FindMakeLayer: argument 2 (td): no type named TypeArgLayr (did you mean TypeArgLayer?)", "", false},
      {"FindMakeLayer given an object for the type", "net.FindMakeLayer(\"hid\", hid);",
       "argument 2 (td) must be a type, given by its name, got an object of type Layer", "", false},
      {"FindMakeLayer given a number for the type", "net.FindMakeLayer(\"hid\", 3);",
       "argument 2 (td) must be a type, given by its name, got the int 3", "", false},
      {"FindMakeLayerGroup of a type that is no layer group", "bool made = true; Layer_Group* g = net.layers.FindMakeLayerGroup(\"gp\", \"TypeArgLayer\", made); return String(g == NULL) + \" \" + made;",
       "type: TypeArgLayer is not a kind of Layer_Group", "true false", false},
      // specs
      {"FindMakeSpec makes one of the type", "bool made; BaseSpec* s = net.FindMakeSpec(\"us2\", \"UnitSpec\", made); return s.GetTypeName() + \" \" + made;",
       "", "UnitSpec true", true},
      {"FindMakeSpec of a type that is no spec", "bool made = true; BaseSpec* s = net.FindMakeSpec(\"us\", \"TypeArgLayer\", made); return String(s == NULL) + \" \" + made;",
       "FindMakeSpec spec type: TypeArgLayer is not a kind of BaseSpec", "true false", false},
      {"FindMakeSpec of a spec type that cannot be made", "bool made = true; BaseSpec* s = net.specs.FindMakeSpec(\"us\", \"TypeArgAbstractSpec\", made, \"\"); return String(s == NULL) + \" \" + made;",
       "FindMakeSpec type TypeArgAbstractSpec cannot be made (it is abstract)", "true false", false},
      {"FindMakeSpec of an unknown type", "bool made; net.FindMakeSpec(\"us\", \"UnitSpc\", made);",
       "no type named UnitSpc (did you mean UnitSpec?)", "", false},
      {"FindMakeChild makes one of the type", "bool made; BaseSpec* s = us.FindMakeChild(\"kid2\", \"UnitSpec\", made); return s.GetTypeName() + \" \" + made;",
       "", "UnitSpec true", true},
      {"FindMakeChild of a type that is no unit spec", "bool made = true; BaseSpec* s = us.FindMakeChild(\"kid\", \"ConSpec\", made); return String(s == NULL) + \" \" + made;",
       "FindMakeSpec spec type: ConSpec is not a kind of UnitSpec", "true false", false},
      {"NewChild makes one of the type", "return us.NewChild(\"UnitSpec\").GetTypeName() + \" \" + us.children.size;", "", "UnitSpec 2", true},
      {"NewChild of a type that is no unit spec", "return String(us.NewChild(\"ConSpec\") == NULL);",
       "NewChild child type: ConSpec is not a kind of UnitSpec", "true", false},
      {"FindSpecType finds by type", "return net.FindSpecType(\"UnitSpec\").GetTypeName();", "", "UnitSpec", false},
      {"FindSpecType of an unknown type", "net.FindSpecType(\"Bogus\");", "no type named Bogus", "", false},
      {"SetBaseType of a type that is no unit spec", "hid.unit_spec.SetBaseType(\"ConSpec\"); return hid.unit_spec.type;",
       "SetBaseType spec type: ConSpec is not a kind of UnitSpec", "UnitSpec", false},
      {"SetDefaultSpec of a type that is no unit spec", "hid.unit_spec.SetDefaultSpec(hid, \"ConSpec\"); return hid.unit_spec.type;",
       "SetDefaultSpec spec type: ConSpec is not a kind of UnitSpec", "UnitSpec", false},
      // unit and connection types
      {"Layer::SetUnitType", "hid.SetUnitType(\"TypeArgUnit\"); return hid.units.el_typ;", "", "TypeArgUnit", true},
      {"Layer::SetUnitType with NULL does nothing", "hid.SetUnitType(NULL); return hid.units.el_typ;", "", "Unit", false},
      {"Layer::SetUnitType of a type that is no unit", "hid.SetUnitType(\"ConSpec\"); return hid.units.el_typ;",
       "SetUnitType unit type: ConSpec is not a kind of Unit", "Unit", false},
      {"Network::SetUnitType", "net.SetUnitType(\"TypeArgUnit\"); return in.units.el_typ + \" \" + hid.units.el_typ;", "",
       "TypeArgUnit TypeArgUnit", true},
      {"Network::SetUnitType of a type that is no unit: one error", "net.SetUnitType(\"TypeArgLayer\"); return hid.units.el_typ;",
       "SetUnitType unit type: TypeArgLayer is not a kind of Unit", "Unit", false},
      {"Projection::SetConType", "return String(prjn.SetConType(\"TypeArgCon\")) + \" \" + prjn.con_type;", "", "true TypeArgCon", true},
      {"Projection::SetConType of a type that is no connection", "return String(prjn.SetConType(\"TypeArgUnit\")) + \" \" + prjn.projected;",
       "SetConType connection type: TypeArgUnit is not a kind of Connection", "false true", false, true},
      {"Projection::SetConType with NULL", "return prjn.SetConType(NULL);",
       "SetConType connection type: NULL is not a kind of Connection", "false", false},
      {"Projection::SetRecvConsType of a sending group type", "return prjn.SetRecvConsType(\"SendCons\");",
       "SetRecvConsType receiving group type: SendCons is not a kind of RecvCons", "false", false},
      {"Projection::SetSendConsType of a receiving group type", "return prjn.SetSendConsType(\"RecvCons\");",
       "SetSendConsType sending group type: RecvCons is not a kind of SendCons", "false", false},
      {"BaseCons::SetConType of a type that is no connection", "return hid.units[0].recv[0].SetConType(\"Unit\");",
       "SetConType connection type: Unit is not a kind of Connection", "false", false, true},
      // type changes (on a network without units)
      {"Layer::ChangeMyType", "hid.ChangeMyType(\"TypeArgLayer\"); return net.FindLayer(\"hid\").GetTypeName();", "", "TypeArgLayer", true},
      {"Layer::ChangeMyType to a type that is no layer", "return hid.ChangeMyType(\"TypeArgUnit\");",
       "ChangeMyType new type must be a kind of Layer", "false", false},
      {"Layer::ChangeMyType to a layer type that cannot be made", "return hid.ChangeMyType(\"TypeArgAbstractLayer\");",
       "ChangeMyType cannot make an object of type TypeArgAbstractLayer", "false", false},
      {"Layer::ChangeMyType with NULL", "return hid.ChangeMyType(NULL);", "ChangeMyType new type must be a kind of Layer", "false", false},
      {"Projection::ChangeMyType to a type that is no projection", "return prjn.ChangeMyType(\"Layer\");",
       "ChangeMyType new type must be a kind of Projection", "false", false},
      {"Network::ChangeMyType to a type that is no network", "return net.ChangeMyType(\"Layer\");",
       "ChangeMyType new type must be a kind of Network", "false", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetFixture f;
    // The number of layers matters: the row that replaces "hid" expects a count of 2 afterwards,
    // where a layer added by mistake would give 3.
    Layer* in = f.AddLayer("in", 2);
    Layer* hid = f.AddLayer("hid", 2);
    // The receiving layer comes first, so the receiving groups are found on the units of "hid".
    Projection* prjn = f.AddPrjn(hid, in);
    // Gives the FindMakeLayerGroup row an existing group of the name it asks for, so a wrong type
    // is tried against something that could be lost.
    f.net->layers.NewGp(1, nullptr, "gp");
    auto* us = static_cast<UnitSpec*>(f.net->specs.NewEl(1, UnitSpec::StatTypeDef()));
    us->SetName("us");
    // The child lets FindMakeChild be refused for a name already in use, and it is the first of
    // the two children that the NewChild row counts.
    us->children.NewEl(1)->SetName("kid");
    // Both layers point at the shared spec, so a refused call on a spec pointer has a real target
    // to preserve.
    in->unit_spec.SetSpec(us);
    hid->unit_spec.SetSpec(us);
    // The type-change rows need a network without units, so building is opt-in. The rows that ask
    // for it need what it creates: one reads a unit's receiving group, the other checks that the
    // projection is still marked as projected after the refusal. Build makes the units that
    // Connect then joins.
    if (c.built) {
      f.net->Build();
      f.net->Connect();
    }
    // The host supplies the variables that the scripts use, so they must be added before Compile
    // is given the host. Declared after the fixture and before the script, it is destroyed after
    // the script and before the network it refers to.
    ZscStandaloneHost host;
    host.SetScriptName("types.zsc");
    host.AddVar("net", Network::StatTypeDef(), Variant((taBase*)f.net));
    host.AddVar("in", Layer::StatTypeDef(), Variant((taBase*)in));
    host.AddVar("hid", Layer::StatTypeDef(), Variant((taBase*)hid));
    host.AddVar("prjn", Projection::StatTypeDef(), Variant((taBase*)prjn));
    host.AddVar("us", UnitSpec::StatTypeDef(), Variant((taBase*)us));
    // Taken once the setup is complete and before compiling, so a change made by either compiling
    // or running would show.
    const std::string before = Describe(f.net);
    taMsgCapture cap;
    ZscScript s;
    // Bad type names must get through compiling, since their rows expect the error when the line
    // runs. A script that does not compile fails its own row, and the loop goes on to the next.
    if (!s.Compile(c.text, &host)) {
      ADD_FAILURE() << cap.Last();
      continue;
    }
    const ZscScript::RunStatus st = s.Run();
    // Exactly one error is required, not at least one. Network::SetUnitType, for example, covers
    // two layers here and must not complain once for each.
    if (*c.says) {
      EXPECT_EQ(cap.errors(), 1) << cap.Last(2);
      EXPECT_TRUE(cap.Contains(c.says)) << cap.Last(2);
    } else {
      EXPECT_EQ(cap.errors(), 0) << cap.Last();
    }
    // A refusal by the operation lets the script go on and return, so those rows give a result:
    // "true false" means a NULL object and a "made" flag turned from true to false. An unknown
    // name or an object given for the type stops the line, which leaves nothing to compare except
    // the run status.
    if (*c.want) {
      EXPECT_EQ(st, ZscScript::RUN_OK) << cap.Last();
      // Results are compared as text, so a returned bool is written as "true" or "false" in the
      // table.
      EXPECT_EQ(s.return_value().toString(), taString(c.want));
    } else {
      EXPECT_EQ(st, ZscScript::RUN_ERROR) << "the line naming the type fails";
    }
    if (!c.changes) {
      EXPECT_EQ(Describe(f.net), before);
    }
  }
}
