#pragma once
// Small NIfTI volumes and atlas files written by the tests themselves, in a fresh folder.

#include <gtest/gtest.h>
#include <nifti1_io.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

namespace brain_test {

struct Sform {
  float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

// writes a 3-D volume of the given NIfTI datatype; vals are stored in that type
template <class T>
void WriteNifti(const QString& path, int nx, int ny, int nz, int datatype, const std::vector<T>& vals,
                const Sform& s = Sform()) {
  int dims[8] = {3, nx, ny, nz, 1, 1, 1, 1};
  nifti_image* nim = nifti_make_new_nim(dims, datatype, 1);
  ASSERT_NE(nim, nullptr);
  ASSERT_EQ(size_t(nim->nbyper), sizeof(T));
  ASSERT_EQ(vals.size(), nim->nvox);
  std::memcpy(nim->data, vals.data(), vals.size() * sizeof(T));
  nim->sform_code = 1;
  nim->qform_code = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) nim->sto_xyz.m[r][c] = r < 3 ? s.m[r][c] : (c == 3 ? 1.0f : 0.0f);
  // a ".hdr" name writes the header and its ".img" beside it
  nim->nifti_type = path.endsWith(".hdr") ? NIFTI_FTYPE_NIFTI1_2 : NIFTI_FTYPE_NIFTI1_1;
  const std::string p = path.toStdString();
  ASSERT_EQ(nifti_set_filenames(nim, p.c_str(), 0, 1), 0);
  nifti_image_write(nim);
  nifti_image_free(nim);
}

struct Lab {
  const char* text;
  unsigned index;
  const char* color;   // null: no attribute
  int x, y, z;
};

inline void WriteText(const QString& path, const QString& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
  f.write(text.toUtf8());
}

inline QString AtlasXml(const QString& name, const QStringList& imagefiles, const std::vector<Lab>& labels) {
  QString s = "<?xml version='1.0' encoding='UTF-8'?>\n<atlas version=\"1.0\">\n <header>\n";
  s += "  <name>" + name + "</name>\n  <description>test atlas " + name + "</description>\n";
  s += "  <type>Label</type>\n  <images>\n";
  for (const QString& i : imagefiles) s += "   <imagefile>" + i + "</imagefile>\n";
  s += "  </images>\n </header>\n <data>\n";
  for (const Lab& l : labels) {
    s += QString("  <label x=\"%1\" y=\"%2\" z=\"%3\" index=\"%4\"").arg(l.x).arg(l.y).arg(l.z).arg(l.index);
    if (l.color) s += QString(" color=\"%1\"").arg(l.color);
    s += ">" + QString(l.text) + "</label>\n";
  }
  s += " </data>\n</atlas>\n";
  return s;
}

}  // namespace brain_test
