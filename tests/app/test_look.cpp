// What the user sees of the platform: Japanese standard buttons and file
// dialogs, command icons from the desktop theme, no bare numbers on tiles.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QIcon>
#include <QPushButton>

#include "app/entry.h"
#include "app/images.h"

namespace kx {
namespace {

TEST(Look, StandardButtonsAreInJapanese) {
  QObject* tr = app::InstallQtTranslations();
  ASSERT_NE(tr, nullptr) << "Qt's Japanese translations are not installed";
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
  EXPECT_TRUE(QCoreApplication::translate("QFileDialog", "File &name:").contains(QStringLiteral("ファイル名")));
  delete tr;
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("File &name:"));
}

TEST(Look, CommandIconsComeFromTheThemeAndTilesShowNoNumbers) {
  const QString before = QIcon::themeName();
  app::UseIconTheme();
  ASSERT_TRUE(QIcon::hasThemeIcon(QStringLiteral("edit-copy"))) << "no icon theme installed";
  // Logon, copy, print: the theme's pictures, by name.
  for (int image : {13, 21, 98}) {
    const QIcon icon = app::ActionImage(image);
    EXPECT_FALSE(icon.isNull()) << image;
    EXPECT_FALSE(icon.name().isEmpty()) << image;
  }
  // Object types keep their drawn tiles with a readable mark.
  EXPECT_TRUE(app::MainImage(45).name().isEmpty());
  for (int i = 0; i < 300; ++i) {
    bool number = false;
    app::ImageMark(i).toInt(&number);
    EXPECT_FALSE(number) << i << " " << app::ImageMark(i).toStdString();
  }
  QIcon::setThemeName(before);
}

}  // namespace
}  // namespace kx
