// The object browser: a built network's layers appear under the project, and the tree follows
// renames, additions and removals node by node (the nodes already made are kept).
#include "gui_fixture.h"

#include "Layer.h"
#include "Network.h"
#include "iBrowserNode.h"
#include "iObjectBrowser.h"

namespace {

struct BrowserTest : guitest::RootFixture {
  Network* net = nullptr;
  Layer* in = nullptr;
  Layer* out = nullptr;
  iObjectBrowser* tree = nullptr;
  void SetUp() override {
    RootFixture::SetUp();
    net = prj->GetNewNetwork();
    net->SetName("net");
    in = net->FindMakeLayer("Input");
    out = net->FindMakeLayer("Output");
    in->un_geom.x = 2; in->un_geom.y = 2; in->UpdateAfterEdit();
    out->un_geom.x = 2; out->un_geom.y = 1; out->UpdateAfterEdit();
    net->FindMakePrjn(out, in);
    net->Build();
    tree = new iObjectBrowser;
    tree->SetRoot(root);
    tree->resize(400, 500);
    tree->show();
  }
  void TearDown() override {
    delete tree;
    RootFixture::TearDown();
  }
  QStringList ChildTexts(iBrowserNode* n) {
    QStringList l;
    for (int i = 0; i < n->childCount(); ++i) l << n->child(i)->text(0);
    return l;
  }
};

TEST_F(BrowserTest, ShowsTheProjectsNetworkAndItsLayers) {
  iBrowserNode* layers = tree->FindNode(&net->layers);
  ASSERT_NE(layers, nullptr);
  EXPECT_EQ(layers->text(0), "layers");          // a member list keeps its member name
  layers->Populate();
  EXPECT_EQ(ChildTexts(layers), (QStringList{"Input", "Output"}));
  iBrowserNode* netnode = tree->FindNode(net);
  ASSERT_NE(netnode, nullptr);
  EXPECT_EQ(netnode->text(0), "net");
  EXPECT_EQ(netnode->text(1), "Network");
  // the path up to it runs root > projects > demo > networks > net
  QStringList up;
  for (QTreeWidgetItem* p = netnode; p; p = p->parent()) up.prepend(p->text(0));
  EXPECT_EQ(up, (QStringList{"root", "projects", "demo", "networks", "net"}));
  EXPECT_TRUE(tree->SelectObject(out));
  EXPECT_EQ(tree->SelectedObject(), out);
}

TEST_F(BrowserTest, FollowsRenameAddAndRemoveWithoutRebuilding) {
  iBrowserNode* layers = tree->FindNode(&net->layers);
  ASSERT_NE(layers, nullptr);
  layers->Populate();
  iBrowserNode* in_node = layers->FindChild(in);
  ASSERT_NE(in_node, nullptr);
  in_node->setExpanded(true);

  // a rename, as an edit makes it: the node's text follows, the node stays the same
  in->SetName("Retina");
  in->UpdateAfterEdit();
  EXPECT_EQ(in_node->text(0), "Retina");
  EXPECT_EQ(layers->FindChild(in), in_node);

  // a new layer gets a node; the others keep theirs (and their expansion)
  Layer* hid = net->FindMakeLayer("Hidden");
  QApplication::processEvents();   // the name given after the insert shows once idle
  ASSERT_NE(layers->FindChild(hid), nullptr);
  EXPECT_EQ(layers->FindChild(in), in_node);
  EXPECT_TRUE(in_node->isExpanded());
  EXPECT_EQ(ChildTexts(layers), (QStringList{"Retina", "Output", "Hidden"}));

  // a removed layer's node goes (once the tree is idle)
  net->RemoveLayer("Output");
  QApplication::processEvents();
  EXPECT_EQ(ChildTexts(layers), (QStringList{"Retina", "Hidden"}));
  EXPECT_EQ(layers->FindChild(in), in_node);
}

TEST_F(BrowserTest, ANodeWhoseObjectIsDeletedIsDropped) {
  iBrowserNode* netnode = tree->FindNode(net);
  ASSERT_NE(netnode, nullptr);
  root->projects.RemoveEl_(prj);   // the whole project goes
  prj = nullptr;
  QApplication::processEvents();
  EXPECT_EQ(tree->FindNode(&root->projects)->childCount(), 0);
}

}  // namespace
