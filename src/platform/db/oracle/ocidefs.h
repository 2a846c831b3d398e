#pragma once
// Our own declarations of the Oracle call interface calls and constants the
// driver uses, written from Oracle's OCI Programmer's Guide. The client
// library is loaded at run time; every call goes through the table Api.
#include <cstddef>
#include <cstdint>

namespace kx::db::oci {

using sword = int32_t;
using sb1 = int8_t;
using ub1 = uint8_t;
using sb2 = int16_t;
using ub2 = uint16_t;
using sb4 = int32_t;
using ub4 = uint32_t;
using oraub8 = uint64_t;
using OraText = unsigned char;
using boolean = int;

// Opaque handle and descriptor types: only ever pointed at.
struct OCIEnv;
struct OCIError;
struct OCISvcCtx;
struct OCIServer;
struct OCISession;
struct OCIStmt;
struct OCIBind;
struct OCIDefine;
struct OCIParam;
struct OCISnapshot;
struct OCILobLocator;
struct OCIDateTime;

// Return codes.
constexpr sword OCI_SUCCESS = 0;
constexpr sword OCI_SUCCESS_WITH_INFO = 1;
constexpr sword OCI_NO_DATA = 100;
constexpr sword OCI_ERROR = -1;
constexpr sword OCI_INVALID_HANDLE = -2;
constexpr sword OCI_NEED_DATA = 99;
constexpr sword OCI_STILL_EXECUTING = -3123;
constexpr sb4 OCI_CONTINUE = -24200;

// Modes.
constexpr ub4 OCI_DEFAULT = 0x00;
constexpr ub4 OCI_THREADED = 0x01;
constexpr ub4 OCI_OBJECT = 0x02;
constexpr ub4 OCI_DYNAMIC_FETCH = 0x02;
constexpr ub4 OCI_DESCRIBE_ONLY = 0x10;
constexpr ub4 OCI_COMMIT_ON_SUCCESS = 0x20;
constexpr ub4 OCI_BATCH_ERRORS = 0x80;
constexpr ub4 OCI_DATA_AT_EXEC = 0x02;
constexpr ub4 OCI_STMT_SCROLLABLE_READONLY = 0x08;

// Handle types.
constexpr ub4 OCI_HTYPE_ENV = 1;
constexpr ub4 OCI_HTYPE_ERROR = 2;
constexpr ub4 OCI_HTYPE_SVCCTX = 3;
constexpr ub4 OCI_HTYPE_STMT = 4;
constexpr ub4 OCI_HTYPE_BIND = 5;
constexpr ub4 OCI_HTYPE_DEFINE = 6;
constexpr ub4 OCI_HTYPE_DESCRIBE = 7;
constexpr ub4 OCI_HTYPE_SERVER = 8;
constexpr ub4 OCI_HTYPE_SESSION = 9;

// Descriptor types.
constexpr ub4 OCI_DTYPE_LOB = 50;
constexpr ub4 OCI_DTYPE_PARAM = 53;
constexpr ub4 OCI_DTYPE_INTERVAL_YM = 62;
constexpr ub4 OCI_DTYPE_INTERVAL_DS = 63;
constexpr ub4 OCI_DTYPE_TIMESTAMP = 68;
constexpr ub4 OCI_DTYPE_TIMESTAMP_TZ = 69;
constexpr ub4 OCI_DTYPE_TIMESTAMP_LTZ = 70;

// Attributes.
constexpr ub4 OCI_ATTR_DATA_SIZE = 1;
constexpr ub4 OCI_ATTR_DATA_TYPE = 2;
constexpr ub4 OCI_ATTR_NAME = 4;
constexpr ub4 OCI_ATTR_PRECISION = 5;
constexpr ub4 OCI_ATTR_SCALE = 6;
constexpr ub4 OCI_ATTR_IS_NULL = 7;
constexpr ub4 OCI_ATTR_TYPE_NAME = 8;
constexpr ub4 OCI_ATTR_SERVER = 6;
constexpr ub4 OCI_ATTR_SESSION = 7;
constexpr ub4 OCI_ATTR_ROW_COUNT = 9;
constexpr ub4 OCI_ATTR_PREFETCH_ROWS = 11;
constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;
constexpr ub4 OCI_ATTR_USERNAME = 22;
constexpr ub4 OCI_ATTR_PASSWORD = 23;
constexpr ub4 OCI_ATTR_STMT_TYPE = 24;
constexpr ub4 OCI_ATTR_CHARSET_FORM = 32;
constexpr ub4 OCI_ATTR_ROWS_RETURNED = 42;
constexpr ub4 OCI_ATTR_NUM_DML_ERRORS = 73;
constexpr ub4 OCI_ATTR_DML_ROW_OFFSET = 74;
constexpr ub4 OCI_ATTR_PARSE_ERROR_OFFSET = 129;
constexpr ub4 OCI_ATTR_ROWS_FETCHED = 197;
constexpr ub4 OCI_ATTR_CHAR_USED = 285;
constexpr ub4 OCI_ATTR_CHAR_SIZE = 286;
constexpr ub4 OCI_ATTR_CALL_TIMEOUT = 531;

// Credentials and session modes.
constexpr ub4 OCI_CRED_RDBMS = 1;
constexpr ub4 OCI_CRED_EXT = 2;
constexpr ub4 OCI_SYSDBA = 0x2;
constexpr ub4 OCI_SYSOPER = 0x4;

// Statement types (OCI_ATTR_STMT_TYPE).
constexpr ub2 OCI_STMT_SELECT = 1;
constexpr ub2 OCI_STMT_UPDATE = 2;
constexpr ub2 OCI_STMT_DELETE = 3;
constexpr ub2 OCI_STMT_INSERT = 4;
constexpr ub2 OCI_STMT_CREATE = 5;
constexpr ub2 OCI_STMT_DROP = 6;
constexpr ub2 OCI_STMT_ALTER = 7;
constexpr ub2 OCI_STMT_BEGIN = 8;
constexpr ub2 OCI_STMT_DECLARE = 9;
constexpr ub2 OCI_STMT_CALL = 10;
constexpr ub2 OCI_STMT_MERGE = 16;

constexpr ub4 OCI_NTV_SYNTAX = 1;
constexpr ub2 OCI_FETCH_NEXT = 0x02;

// Error record kinds for OCIErrorGet.
constexpr ub4 OCI_HTYPE_ERROR_RECORD = OCI_HTYPE_ERROR;

// External data types (SQLT codes).
constexpr ub2 SQLT_CHR = 1;
constexpr ub2 SQLT_NUM = 2;
constexpr ub2 SQLT_INT = 3;
constexpr ub2 SQLT_FLT = 4;
constexpr ub2 SQLT_STR = 5;
constexpr ub2 SQLT_VNU = 6;
constexpr ub2 SQLT_LNG = 8;
constexpr ub2 SQLT_VCS = 9;
constexpr ub2 SQLT_RID = 11;
constexpr ub2 SQLT_DAT = 12;
constexpr ub2 SQLT_BFLOAT = 21;
constexpr ub2 SQLT_BDOUBLE = 22;
constexpr ub2 SQLT_BIN = 23;
constexpr ub2 SQLT_LBI = 24;
constexpr ub2 SQLT_UIN = 68;
constexpr ub2 SQLT_LVC = 94;
constexpr ub2 SQLT_LVB = 95;
constexpr ub2 SQLT_AFC = 96;
constexpr ub2 SQLT_AVC = 97;
constexpr ub2 SQLT_IBFLOAT = 100;
constexpr ub2 SQLT_IBDOUBLE = 101;
constexpr ub2 SQLT_RDD = 104;
constexpr ub2 SQLT_NTY = 108;
constexpr ub2 SQLT_CLOB = 112;
constexpr ub2 SQLT_BLOB = 113;
constexpr ub2 SQLT_BFILEE = 114;
constexpr ub2 SQLT_RSET = 116;
constexpr ub2 SQLT_TIMESTAMP = 187;
constexpr ub2 SQLT_TIMESTAMP_TZ = 188;
constexpr ub2 SQLT_INTERVAL_YM = 189;
constexpr ub2 SQLT_INTERVAL_DS = 190;
constexpr ub2 SQLT_TIMESTAMP_LTZ = 232;
constexpr ub2 SQLT_BOL = 252;

// Character set forms and ids.
constexpr ub1 SQLCS_IMPLICIT = 1;
constexpr ub1 SQLCS_NCHAR = 2;
constexpr ub2 AL32UTF8_ID = 873;

// LOBs.
constexpr ub1 OCI_TEMP_BLOB = 1;
constexpr ub1 OCI_TEMP_CLOB = 2;
constexpr ub2 OCI_DURATION_SESSION = 10;
constexpr ub1 OCI_ONE_PIECE = 0;
constexpr ub1 OCI_FIRST_PIECE = 1;
constexpr ub1 OCI_NEXT_PIECE = 2;
constexpr ub1 OCI_LAST_PIECE = 3;

// The callback of a dynamic define: asked for a buffer for each piece.
using OCICallbackDefine = sb4 (*)(void* octxp, OCIDefine* defnp, ub4 iter, void** bufpp, ub4** alenpp, ub1* piecep,
                                  void** indpp, ub2** rcodep);

// The callbacks of a dynamic bind: the in callback hands over the value of
// an iteration, the out callback a buffer for each returned row.
using OCICallbackInBind = sb4 (*)(void* ictxp, OCIBind* bindp, ub4 iter, ub4 index, void** bufpp, ub4* alenp,
                                  ub1* piecep, void** indpp);
using OCICallbackOutBind = sb4 (*)(void* octxp, OCIBind* bindp, ub4 iter, ub4 index, void** bufpp, ub4** alenpp,
                                   ub1* piecep, void** indpp, ub2** rcodepp);

// The entry points, resolved by name when the library loads.
struct Api {
  sword (*EnvNlsCreate)(OCIEnv** envp, ub4 mode, void* ctxp, void* (*malocfp)(void*, size_t),
                        void* (*ralocfp)(void*, void*, size_t), void (*mfreefp)(void*, void*),
                        size_t xtramemsz, void** usrmempp, ub2 charset, ub2 ncharset);
  sword (*HandleAlloc)(const void* parenth, void** hndlpp, ub4 type, size_t xtramem_sz, void** usrmempp);
  sword (*HandleFree)(void* hndlp, ub4 type);
  sword (*DescriptorAlloc)(const void* parenth, void** descpp, ub4 type, size_t xtramem_sz, void** usrmempp);
  sword (*DescriptorFree)(void* descp, ub4 type);
  sword (*AttrGet)(const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep, ub4 attrtype, OCIError* errhp);
  sword (*AttrSet)(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size, ub4 attrtype, OCIError* errhp);
  sword (*ParamGet)(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp, ub4 pos);
  sword (*ErrorGet)(void* hndlp, ub4 recordno, OraText* sqlstate, sb4* errcodep, OraText* bufp, ub4 bufsiz, ub4 type);
  sword (*ServerAttach)(OCIServer* srvhp, OCIError* errhp, const OraText* dblink, sb4 dblink_len, ub4 mode);
  sword (*ServerDetach)(OCIServer* srvhp, OCIError* errhp, ub4 mode);
  sword (*SessionBegin)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt, ub4 mode);
  sword (*SessionEnd)(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 mode);
  sword (*StmtPrepare2)(OCISvcCtx* svchp, OCIStmt** stmthp, OCIError* errhp, const OraText* stmttext, ub4 stmt_len,
                        const OraText* key, ub4 keylen, ub4 language, ub4 mode);
  sword (*StmtRelease)(OCIStmt* stmthp, OCIError* errhp, const OraText* key, ub4 keylen, ub4 mode);
  sword (*StmtExecute)(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters, ub4 rowoff,
                       const OCISnapshot* snap_in, OCISnapshot* snap_out, ub4 mode);
  sword (*StmtFetch2)(OCIStmt* stmthp, OCIError* errhp, ub4 nrows, ub2 orientation, sb4 scrollOffset, ub4 mode);
  sword (*BindByName)(OCIStmt* stmtp, OCIBind** bindpp, OCIError* errhp, const OraText* placeholder, sb4 placeh_len,
                      void* valuep, sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2* rcodep, ub4 maxarr_len,
                      ub4* curelep, ub4 mode);
  sword (*BindDynamic)(OCIBind* bindp, OCIError* errhp, void* ictxp, OCICallbackInBind icbfp, void* octxp,
                       OCICallbackOutBind ocbfp);
  sword (*DefineByPos)(OCIStmt* stmtp, OCIDefine** defnpp, OCIError* errhp, ub4 position, void* valuep, sb4 value_sz,
                       ub2 dty, void* indp, ub2* rlenp, ub2* rcodep, ub4 mode);
  sword (*DefineDynamic)(OCIDefine* defnp, OCIError* errhp, void* octxp, OCICallbackDefine ocbfp);
  sword (*TransCommit)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
  sword (*TransRollback)(OCISvcCtx* svchp, OCIError* errhp, ub4 flags);
  sword (*Break)(void* hndlp, OCIError* errhp);
  sword (*Reset)(void* hndlp, OCIError* errhp);
  sword (*Ping)(OCISvcCtx* svchp, OCIError* errhp, ub4 mode);
  sword (*ServerVersion)(void* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz, ub1 hndltype);
  sword (*LobGetLength2)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, oraub8* lenp);
  sword (*LobRead2)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, oraub8* byte_amtp, oraub8* char_amtp,
                    oraub8 offset, void* bufp, oraub8 bufl, ub1 piece, void* ctxp, void* cbfp, ub2 csid, ub1 csfrm);
  sword (*LobWrite2)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, oraub8* byte_amtp, oraub8* char_amtp,
                     oraub8 offset, void* bufp, oraub8 buflen, ub1 piece, void* ctxp, void* cbfp, ub2 csid, ub1 csfrm);
  sword (*LobCreateTemporary)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp, ub2 csid, ub1 csfrm,
                              ub1 lobtype, boolean cache, ub2 duration);
  sword (*LobFreeTemporary)(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp);
  sword (*DateTimeGetDate)(void* hndl, OCIError* err, const OCIDateTime* date, sb2* yr, ub1* mnth, ub1* dy);
  sword (*DateTimeGetTime)(void* hndl, OCIError* err, OCIDateTime* datetime, ub1* hr, ub1* mm, ub1* ss, ub4* fsec);
  void (*ClientVersion)(sword* major, sword* minor, sword* update, sword* patch, sword* port);
};

// The names the table is filled from, in the order of its members.
inline constexpr const char* kEntryNames[] = {
    "OCIEnvNlsCreate", "OCIHandleAlloc", "OCIHandleFree", "OCIDescriptorAlloc", "OCIDescriptorFree",
    "OCIAttrGet", "OCIAttrSet", "OCIParamGet", "OCIErrorGet", "OCIServerAttach", "OCIServerDetach",
    "OCISessionBegin", "OCISessionEnd", "OCIStmtPrepare2", "OCIStmtRelease", "OCIStmtExecute",
    "OCIStmtFetch2", "OCIBindByName", "OCIBindDynamic", "OCIDefineByPos", "OCIDefineDynamic", "OCITransCommit", "OCITransRollback",
    "OCIBreak", "OCIReset", "OCIPing", "OCIServerVersion", "OCILobGetLength2", "OCILobRead2",
    "OCILobWrite2", "OCILobCreateTemporary", "OCILobFreeTemporary", "OCIDateTimeGetDate",
    "OCIDateTimeGetTime", "OCIClientVersion"};
static_assert(sizeof(Api) == sizeof(kEntryNames) / sizeof(kEntryNames[0]) * sizeof(void (*)()),
              "one name per entry point");

}  // namespace kx::db::oci
