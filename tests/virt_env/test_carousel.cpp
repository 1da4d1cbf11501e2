// The object carousel: one child per row, placeholders for files that cannot be read, and
// the selection by number and name.
#include "ve_fixtures.h"

#include "VEObjCarousel.h"
#include "DataTable.h"

#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoCube.h>
#include <Inventor/nodes/SoSphere.h>
#include <Inventor/nodes/SoSwitch.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// SetUp writes two good scene files and a malformed one, and makes an empty table with the two
// columns the carousel reads. The tests add rows and set obj_table themselves, so they can also
// try a carousel without a table.
struct CarouselFixture : testing::Test {
  fs::path dir;
  DataTable tab;
  VEScene sc;
  VEObjCarousel* car = nullptr;

  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files, and
    // TearDown can delete the whole directory.
    dir = fs::path(testing::TempDir()) / ("ve_carousel_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Write("cube.iv", "#Inventor V2.1 ascii\nSeparator { Cube { } }\n");
    Write("sphere.iv", "#Inventor V2.1 ascii\nSeparator { Sphere { } }\n");
    // The text stops in the middle of a field, so the file exists and opens but cannot be parsed,
    // unlike a missing one.
    Write("broken.iv", "#Inventor V2.1 ascii\nSeparator { Cube { width \n");
    tab.FindMakeCol("FileName", taBase::VT_STRING);
    tab.FindMakeCol("FilePath", taBase::VT_STRING);
    car = static_cast<VEObjCarousel*>(sc.obj->bodies.New(1, VEObjCarousel::StatTypeDef()));
  }
  void TearDown() override { fs::remove_all(dir); }
  // The temporary stream is closed at the end of the statement, so the text is on disk before
  // anything loads it.
  void Write(const char* nm, const char* text) { std::ofstream(dir / nm) << text; }
  void Row(const char* nm, const std::string& path) {
    int r = tab.AddBlankRow();
    tab.SetVal(Variant(nm), Variant("FileName"), r);
    tab.SetVal(Variant(taString(path.c_str())), Variant("FilePath"), r);
  }
  std::string P(const char* nm) { return (dir / nm).string(); }
  // The search starts at the child, not at the switch: by default a search action skips the
  // children a switch does not show, and the answer would then depend on the current selection.
  template <class T> bool ChildHas(int i) {
    SoSearchAction sa;
    sa.setType(T::getClassTypeId());
    sa.apply(car->obj_switch->getChild(i));
    return sa.getPath() != nullptr;
  }
};
}  // namespace

TEST_F(CarouselFixture, UnreadableFilesKeepTheirPlaceSoChildIIsRowI) {
  Row("cube", P("cube.iv"));
  Row("gone", P("missing.iv"));
  Row("broken", P("broken.iv"));
  Row("web", "http://example.com/thing.iv");
  Row("empty", "");
  Row("sphere", P("sphere.iv"));
  car->obj_table = &tab;
  taMsgCapture cap;
  // Four unreadable rows do not make the load fail; they are reported one by one and get
  // placeholders.
  EXPECT_TRUE(car->LoadObjs());
  ASSERT_EQ(car->obj_switch->getNumChildren(), 6);
  for (const char* bad : {"missing.iv at row: 1 not found", "broken.iv at row: 2 not found",
                          "http://example.com/thing.iv at row: 3 not found", "object file: at row: 4 not found"})
    EXPECT_TRUE(cap.Contains(bad)) << bad;
  EXPECT_TRUE(cap.Contains("Coin3D could not read a file:"));   // Coin's own word on broken.iv
  EXPECT_TRUE(ChildHas<SoCube>(0));
  EXPECT_TRUE(ChildHas<SoSphere>(5));
  // Without placeholders the sphere would be child 1, and row number 5 would point past the end of
  // the switch.
  EXPECT_TRUE(car->ViewObjNo(5));
  EXPECT_EQ(car->cur_obj_no, 5);
  EXPECT_EQ(car->obj_fname, "sphere");
  EXPECT_EQ(car->obj_switch->whichChild.getValue(), 5);
  EXPECT_TRUE(ChildHas<SoSphere>(car->cur_obj_no));
}

TEST_F(CarouselFixture, LoadingTwiceReadsOnceUnlessForced) {
  Row("cube", P("cube.iv"));
  Row("sphere", P("sphere.iv"));
  car->obj_table = &tab;
  EXPECT_TRUE(car->LoadObjs());
  Write("cube.iv", "#Inventor V2.1 ascii\nSeparator { Sphere { } }\n");   // seen only on a reload
  // False here means that nothing was read, not that an error occurred; the cube from the first
  // load is still in place.
  EXPECT_FALSE(car->LoadObjs());
  EXPECT_TRUE(ChildHas<SoCube>(0));
  EXPECT_TRUE(car->LoadObjs(true));
  EXPECT_TRUE(ChildHas<SoSphere>(0));
}

TEST_F(CarouselFixture, SelectionByNumberAndNameAndItsErrors) {
  Row("a", P("cube.iv"));
  Row("b", P("sphere.iv"));
  Row("a", P("sphere.iv"));
  {
    taMsgCapture cap;
    EXPECT_FALSE(car->LoadObjs());
    EXPECT_FALSE(car->ViewObjNo(0));
    EXPECT_FALSE(car->ViewObjName("a"));
    // One error for each call: all three stop at the missing table and report nothing further.
    EXPECT_EQ(cap.errors(), 3);
    EXPECT_TRUE(cap.Contains("obj_table is not set -- cannot load objs!"));
  }
  car->obj_table = &tab;
  taMsgCapture cap;
  // No load has succeeded so far, so selecting by name has to work without a separate LoadObjs
  // call first.
  EXPECT_TRUE(car->ViewObjName("a"));
  EXPECT_EQ(car->cur_obj_no, 0);   // the first of two rows named a
  // Three rows make 0 to 2 the valid numbers.
  EXPECT_FALSE(car->ViewObjNo(3));
  EXPECT_TRUE(cap.Contains("obj_no out of range -- only: 3 rows in the obj_table data table"));
  EXPECT_FALSE(car->ViewObjNo(-1));
  EXPECT_TRUE(cap.Contains("it must not be negative"));
  // Refused selections leave the last good one standing.
  EXPECT_EQ(car->cur_obj_no, 0);
  EXPECT_FALSE(car->ViewObjName("zzz"));
  EXPECT_TRUE(cap.Contains("object file named: zzz not found in the obj_table data table"));
}
