#pragma once

// Every request that the provider can put to the web service. RemoteService runs them.

#include "provider/remote/request.h"

namespace rvx::requests {

// Statements

constexpr RemoteRequest kExecSQL{.service = "ExecSQL webservice",
                                 .elements = "sqltext,paramvalues,paramtypes,withdata",
                                 .traces_request = true,
                                 .reply_trace = ReplyTrace::ServerMessage};
constexpr RemoteRequest kGetOneRecord{.service = "GetOneRecord webservice",
                                      .elements = "sqltext,paramvalues,paramtypes",
                                      .traces_request = true,
                                      .reply_trace = ReplyTrace::ServerMessageAndRest};
constexpr RemoteRequest kGetParam{.service = "GetParam webservice", .elements = "sqltext"};
constexpr RemoteRequest kReadMemo{
    .service = "ReadMemo webservice", .elements = "fname,table,where", .on_error = OnError::Ignore};
constexpr RemoteRequest kServerDateTime{.service = "ServerDateTime webservice"};

// Tables and columns

constexpr RemoteRequest kCreateTable{.service = "Createtable webservice", .elements = "tablename,fname"};
constexpr RemoteRequest kCreateField{.service = "CreateField webservice",
                                     .elements = "tablename,fname,dtype,fwidth,fdec"};
constexpr RemoteRequest kEditField{.service = "EditField webservice", .elements = kCreateField.elements};
constexpr RemoteRequest kDeleteFields{.service = "DeleteFields webservice", .elements = "tablename,fieldname"};
constexpr RemoteRequest kDropTable{.service = "DropTable webservice", .elements = "tablename"};
constexpr RemoteRequest kAddConstraint{.service = "AddConstraint webservice", .elements = "tablename,constraints"};
constexpr RemoteRequest kDropConstraint{.service = "DropConstraint webservice", .elements = "tablename,constraints"};

// The catalogue

constexpr RemoteRequest kGetAllStructures{
    .service = "GetAllStructure webservice", .elements = "sname,role", .repeated = "sname"};
constexpr RemoteRequest kGetAllStructDTime{.service = "GetAllStructure DateTime webservice",
                                           .before_trace = "lastlogintime"};
constexpr RemoteRequest kGetPrintForms{
    .service = "GetAllPrintForms webservice", .elements = "sname", .repeated = "sname"};
constexpr RemoteRequest kGetAllImages{.service = "GetAllImages webservice"};
constexpr RemoteRequest kGetTStructComp{
    .elements = "name,cname", .reply_trace = ReplyTrace::Nothing, .on_error = OnError::ShowDetails};
constexpr RemoteRequest kGetAllWorkFlowTStructs{.service = "GetAllWorkFlowTStructs webservice", .elements = "role"};
constexpr RemoteRequest kB4SaveCheckExisting{.service = "GetAllStructure webservice",
                                             .elements = "tname,sname,role",
                                             .repeated = "tname,sname",
                                             .second_service = "B4SaveCheckExisting webservice"};

// What a local session asks of a separate structure server

constexpr RemoteRequest kServerStructures{.service = "GetallStructures webservice", .session = "", .elements = "sname"};
constexpr RemoteRequest kServerStructDTime{.service = "GetAllStruct DateTime webservice", .session = ""};
constexpr RemoteRequest kServerPrintForms{.service = "GetAllPrintForms webservice", .session = "", .elements = "sname"};
constexpr RemoteRequest kServerWorkFlowTStructs{
    .service = "GetallWorkFlowTStructs webservice", .session = "", .elements = "sname"};
constexpr RemoteRequest kServerPDFs{
    .elements = "stransid", .reply_trace = ReplyTrace::Nothing, .on_error = OnError::Ignore};

// Definitions

constexpr RemoteRequest kGetStructure{.service = "GetStructure webservice",
                                      .elements = "sname,name,caption,uname",
                                      .reply_trace = ReplyTrace::ServerMessage,
                                      .repeated = "sname,name,caption,uname"};
constexpr RemoteRequest kSetStructure{.service = "SetStructure webservice",
                                      .elements = "sname,name,caption,uname,xmldata"};
constexpr RemoteRequest kDeleteStructure{.service = "DeleteStrucutre webservice", .elements = "sname,name,caption"};
constexpr RemoteRequest kSetImage{.elements = "sname,name,filename"};
constexpr RemoteRequest kUpdateVersion{.service = "Update Version webservice",
                                       .before_trace = "fileverno,appverno,exeverno,role"};
constexpr RemoteRequest kUpdatePageOrder{.service = "Update Version webservice",
                                         .before_trace = "fileverno,appverno,exeverno"};
constexpr RemoteRequest kSaveSequence{.service = "SaveSequence webservice", .before_trace = "transid,combotext"};
constexpr RemoteRequest kSetPrefix{.service = "SetPrefix webservice", .before_trace = "transid,fieldname,prefix"};
constexpr RemoteRequest kSaveWorkflow{.service = "SaveWorkFlow", .after_trace = "wfname,wfcaption"};
constexpr RemoteRequest kSaveAttachInfo{.service = "AttachWorkflow", .after_trace = "transid,workid,context"};

// Records, imports and tasks

constexpr RemoteRequest kSaveData{
    .service = "SaveTrans webservice", .reply_trace = ReplyTrace::Nothing, .on_error = OnError::ShowUnlessMuted};
constexpr RemoteRequest kDeleteData{
    .service = "DeleteData webservice", .after_trace = "transid,recordid,action", .on_error = OnError::Show};
constexpr RemoteRequest kLoadData{.service = "LoadData webservice", .after_trace = "transid,recordid"};
constexpr RemoteRequest kCsvImport{.service = "CsvImport webservice", .before_trace = "filename"};
constexpr RemoteRequest kExcelImport{.service = "ExcelImport webservice", .before_trace = "filename"};
constexpr RemoteRequest kDbfImport{.service = "DbfImport webservice", .before_trace = "filename"};
constexpr RemoteRequest kUserDefinedTask{.service = "EvalUserDefinedTask webservice",
                                         .keeps_request = false,
                                         .reply_from = ReplyFrom::OwnText,
                                         .reply_trace = ReplyTrace::ServerMessage,
                                         .on_error = OnError::Show};
constexpr RemoteRequest kPostIview{
    .service = "EvalUserDefinedTask webservice", .keeps_request = false, .reply_from = ReplyFrom::OwnText};

// Roles and users

constexpr RemoteRequest kSetRoles{.service = "SetRoles webservice", .elements = "sname,name,filename"};
constexpr RemoteRequest kSetUserGroups{.service = "SetUserGroups webservice", .elements = "sname,grpno,grpname,roles"};
constexpr RemoteRequest kSetUsers{.service = "SetUsers webservice"};

// Trees

constexpr RemoteRequest kSaveTreeViews{.service = "SetTreeViews webservice",
                                       .elements = "name,viewname,treename,appon,showasbutton,imgname"};
constexpr RemoteRequest kSetTreeTable{
    .service = "SetTreeTable webservice",
    .elements = "tablename,name,transid,transdesc,treeorder,treelevel,transidname,parent,gori,ptable,pfield,recordid"};
constexpr RemoteRequest kMoveNode{
    .service = "Move Node webservice",
    .elements = "treeid,parent,newparent,recordid,name,gori,transid,ptable,pfield,treename",
    .reply_from = ReplyFrom::OwnText,
    .on_error = OnError::Show};
constexpr RemoteRequest kSortNode{.service = "SortNode webservice",
                                  .elements = "nm1,nm2,treeid,parent,pname,treename",
                                  .keeps_request = false,
                                  .reply_from = ReplyFrom::OwnText,
                                  .on_error = OnError::Show};

// Pictures and attachments

constexpr RemoteRequest kUploadFile{
    .service = "UploadFile webservice", .session = "session", .elements = "sname,filename"};
constexpr RemoteRequest kDownloadImage{
    .service = "DownLoadImage webservice", .elements = "imgname", .reply_from = ReplyFrom::OwnText};
constexpr RemoteRequest kSaveImage{.service = "SetImage webservice", .elements = "fname,table,where,filename"};
constexpr RemoteRequest kSetAttachments{.service = "SetAttachments webservice",
                                        .elements = "sname,name,filename,recordid,recid"};
constexpr RemoteRequest kViewAttachment{.service = "ViewAttachment webservice",
                                        .elements = "sname,pname,fname",
                                        .reply_from = ReplyFrom::EmptiedWorkingText};

// Prints

constexpr RemoteRequest kGetPrintTemplate{.service = "GetPrintTemplate webservice",
                                          .elements = "sname,pname,fname",
                                          .reply_from = ReplyFrom::EmptiedWorkingText};
constexpr RemoteRequest kSetPrintTemplate{.service = "SetPrintTemplate webservice",
                                          .elements = "sname,name,filename,caption,doctype"};
constexpr RemoteRequest kGetPDFs{.service = "GetPDfs webservice",
                                 .elements = "stransid",
                                 .repeated = "stransid",
                                 .second_service = "GetPDFs webservice"};
constexpr RemoteRequest kCreatePDF{.service = "CreatePDF webservice",
                                   .elements = "transid,formname,filename,recordid",
                                   .reply_from = ReplyFrom::OwnText};
constexpr RemoteRequest kSavePDFImages{.service = "SavePDFImage webservice",
                                       .elements = "imgname,pdfname,filename",
                                       .traces_request = true,
                                       .on_error = OnError::Trace};

}  // namespace rvx::requests
