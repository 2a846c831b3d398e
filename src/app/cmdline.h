#pragma once
// The program's command line: "/U=user[/password][@database]", "/SYSDBA",
// "/SYSOPER", "/CHARSET=name", "/RDS", "/V=version", "/D".
#include <QString>
#include <QStringList>

namespace kx {

struct CommandLine {
  QString User;
  QString Password;
  QString Database;
  QString CharSet;       // upper case
  int Mode = 0;          // 0 NORMAL, 1 SYSDBA, 2 SYSOPER
  int AcsPoint = 0;      // 1: managed cloud service
  int ForcedVersion = 0; // "/V="; 0 when absent or not a number
  bool Debug = false;    // "/D"
};

// params: the arguments after the program name, in order; a later switch
// overrides an earlier one; parameters matching no switch are ignored.
CommandLine ParseCommandLine(const QStringList& params);

// Overwrites the password of every "/U=user/password@database" argument in
// the process's own argument memory with '*', so that ps and /proc no longer
// show it. Call after the arguments were copied for parsing.
void WipeCommandLinePasswords(int argc, char** argv);

}  // namespace kx
