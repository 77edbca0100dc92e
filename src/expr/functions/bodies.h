#pragma once

// The bodies of the built-in functions, by family. function_table.cpp gives each its name and type.

#include <string>

#include "expr/function_table.h"

namespace rvx::builtin {

using Body = std::string(const FunctionCall& call);

// text.cpp
Body IsEmpty, IsEmptyValue, Upper, Lower, Stuff, IIF, SubStr, GetLength, Trim, ExtractNum, TrimSpace, DoFindAndReplace,
    NowString, Nothing;

// cipher.cpp
Body ConvertMD5, EncryptStr, DecryptStr;

// numbers.cpp
Body EvaluatePower, AbsValue, Rnd, Round, Val, Str, ModValue, QrnCeil, QrnFloor;

// amount_words.cpp
Body AmtWord, CurrAmtWord;

// variables.cpp
Body Eval, RegVar, IsVarEmpty;

// dates.cpp
Body DTOC, CMonthYear, MandY, CTOD, MakeDate, Date, Time, DayOfDate, MonthOfDate, YearOfDate, FormatDateTime;

// date_arithmetic.cpp
Body AddToDate, AddToTime, AddToMonth, LastDayOfMonth, ValidEncodeDate, DaysElapsed, TimeElapsed, Days360, NetWorkDays;

// files.cpp
Body CreateFile, RemoveFile, CloneFile, XCopy, CloneDir, XCopyDir, DeleteDir;

// queries.cpp
Body FireSQL, SQLGet, FindRecord, GetDelimitedStr, SQLRegVar;

// stored_procedure.cpp, dependencies.cpp, table_construction.cpp, posting.cpp and batches.cpp
Body DoStoredProc, SetDeps, ConstructTable, PostToTable, BulkExecute;

// exports.cpp
Body SaveSqlResult, ExportSQL;

// planning.cpp
Body DoMRP, VerifyTree;

// host.cpp
Body SQLPost, PostFromIview, DownloadAttachment;

}  // namespace rvx::builtin
