#pragma once
// A logged-on main window with a private temporary folder, the data movement
// settings kept as they were, and fake client programs that record what they
// were given.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/test_objlist_fixture.h"
#include "common/kxoption.h"

namespace kx::test {

class ClientToolFixture : public ObjListFixture {
 protected:
  void SetUp() override {
    ObjListFixture::SetUp();
    ASSERT_TRUE(dir.isValid());
    out = dir.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    qputenv("KX_OUT", QFile::encodeName(out));
    savedOption = kxOption;
    savedExp = ExpOption;
    savedExpdp = ExpdpOption;
    savedImp = ImpOption;
    savedImpdp = ImpdpOption;
    savedLoad = LoadOption;
    kxOption.TempDir = dir.path() + QStringLiteral("/temp/");
  }
  void TearDown() override {
    kxOption = savedOption;
    ExpOption = savedExp;
    ExpdpOption = savedExpdp;
    ImpOption = savedImp;
    ImpdpOption = savedImpdp;
    LoadOption = savedLoad;
    qunsetenv("KX_OUT");
    ObjListFixture::TearDown();
  }
  // A fake program: records its command line (as "cmdline") and its
  // parameter file (as "parfile", its mode as "mode", its path as
  // "parpath"), then runs `body`.
  QString fakeProgram(const QString& name, const QByteArray& body) {
    const QString p = dir.path() + QLatin1Char('/') + name;
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\n"
            "tr '\\0' ' ' < /proc/$$/cmdline > \"$KX_OUT/cmdline\"\n"
            "for a in \"$@\"; do case \"$a\" in parfile=*) par=\"${a#parfile=}\";"
            " stat -c %a \"$par\" > \"$KX_OUT/mode\"; cp \"$par\" \"$KX_OUT/parfile\";"
            " printf '%s' \"$par\" > \"$KX_OUT/parpath\";; esac; done\n" +
            body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return p;
  }
  QByteArray recorded(const char* name) { return readFile(out + QLatin1Char('/') + QLatin1String(name)); }
  QByteArray temp(const char* name) { return readFile(kxOption.TempDir + QLatin1String(name)); }

  QTemporaryDir dir;
  QString out;
  TkxOption savedOption;
  TExpOption savedExp;
  TExpdpOption savedExpdp;
  TImpOption savedImp;
  TImpdpOption savedImpdp;
  TLoadOption savedLoad;
};

}  // namespace kx::test
