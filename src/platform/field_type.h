#pragma once

namespace rvx {

/// The type of a result column. The numbered ones appear in query-result documents and must keep their codes.
enum TFieldType {
  ftUnknown = 0,
  ftString,
  ftSmallint = 2,
  ftInteger = 3,
  ftWord,
  ftBoolean,
  ftFloat = 6,
  ftCurrency = 7,
  ftBCD = 8,
  ftDate = 9,
  ftTime = 10,
  ftDateTime = 11,
  ftLargeint = 25,
  ftOraBlob = 30,
  ftOraClob = 31,
  ftTimeStamp = 36,
  ftFMTBcd = 37,
  ftWideMemo = 39,
  ftFixedChar,
  ftWideString,
  ftFixedWideChar,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftMemo,
  ftFmtMemo,
  ftBlob,
  ftGraphic,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftADT,
  ftArray,
  ftReference,
  ftDataSet,
  ftVariant,
  ftInterface,
  ftIDispatch,
  ftGuid,
};

}  // namespace rvx
