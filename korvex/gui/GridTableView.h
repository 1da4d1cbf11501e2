#pragma once
// GridTableView: a data table as a grid in a 3D frame: a header with the column names (also
// while the table has no rows; a table without columns says so there), then the last rows,
// one line each; numbers and texts as text, matrix cells as blocks coloured
// by the view's colour scale (an image column in its own grey or colour values), a colour
// bar under the grid. It redraws as rows are added. User data of the table steer it:
//   "N_ROWS"                   rows shown (the last ones; default 10)
//   "SCALE_MIN" / "SCALE_MAX"  the colour range (else the range of the values shown,
//                              symmetric about 0 when it spans 0)
//   "BLOCK_HEIGHT"             blocks stand out of the grid by this much times their scaled
//                              value (0: flat)
//   "BLOCK_SPACE"              the gap between blocks, in percent of a block
//   "WIDTH"                    the grid fits a box this wide and 1 high (else it is 1 high
//                              and as wide as its content)
//   "MAT_VAL_TEXT"             matrix values also written on their blocks
// and of its columns: "WIDTH" (characters of a text column), "IMAGE" (a [w][h] grey or
// [w][h][3] colour image with values 0..1, shown as the picture).

#include "T3TableView.h"
#include "ColorScale.h"

class DataTable;
class DataCol;
class SoSeparator;

class GridTableView : public T3TableView {
 public:
  int view_rows;          // rows shown when the table does not say (N_ROWS)
  float width;            // of the box (1 high) the grid fits in, when the table does not say; 0: natural
  int mat_max_blocks;     // a matrix cell is at most this many text lines high
  ColorScale colorscale;  // colours of matrix values

  int ShownRows() const;          // how many rows show
  int FirstShownRow() const;      // the table row at the top

  TA_BASEFUNS_NOCOPY(GridTableView, T3TableView);
 protected:
  void Draw(SoSeparator* sep) override;
  const char* PanelTitle() const override { return "Grid"; }
 private:
  void Initialize();
  void Destroy() {}
  struct ColLayout {
    float x = 0, w = 0;          // text units
    int gx = 0, gy = 0;          // blocks of a matrix cell (0: text)
    float bs = 0;                // block size, text units
  };
  std::vector<ColLayout> lay_;
  float scale_ = 1, row_h_ = 1, top_ = 0;   // view units per text unit; row height; header top
  int first_row_ = 0;
};
