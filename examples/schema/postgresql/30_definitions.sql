-- The definition tables, which the metadata provider reads and writes.
-- A long value is spread over rows that share their key and are numbered from 1 in blobno.
-- The columns createdon, updatedon, importedon and lockedon hold the server's time as text.

-- Transaction definitions, stored compressed.
create table tstructs (
  name varchar(100), caption varchar(250), username varchar(50), transid varchar(50), blobno integer,
  createdon varchar(30), updatedon varchar(30), importedon varchar(30),
  createdby varchar(50), updatedby varchar(50), importedby varchar(50),
  workflow varchar(1),
  props bytea
);
create index tstructs_name on tstructs (name);

-- Transaction definitions that are being worked on.
create table tmp_tstructs (
  name varchar(100), caption varchar(250), username varchar(50), transid varchar(50), blobno integer,
  createdon varchar(30), updatedon varchar(30), importedon varchar(30),
  createdby varchar(50), updatedby varchar(50), importedby varchar(50),
  props text
);
create index tmp_tstructs_name on tmp_tstructs (name);

-- Views and list views.
create table iviews (
  name varchar(100), caption varchar(250), username varchar(50), transid varchar(50), blobno integer,
  createdon varchar(30), updatedon varchar(30), importedon varchar(30),
  createdby varchar(50), updatedby varchar(50), importedby varchar(50),
  props text
);
create index iviews_name on iviews (name);

create table lviews (
  name varchar(100), caption varchar(250), username varchar(50), transid varchar(50), blobno integer,
  createdon varchar(30), updatedon varchar(30), importedon varchar(30),
  createdby varchar(50), updatedby varchar(50), importedby varchar(50),
  props text
);
create index lviews_name on lviews (name);

-- The pages of the menu.
create table qrpages (
  name varchar(100), caption varchar(250), username varchar(50), transid varchar(50), blobno integer,
  createdon varchar(30), updatedon varchar(30), importedon varchar(30),
  createdby varchar(50), updatedby varchar(50), importedby varchar(50),
  img varchar(250), visible varchar(10), type varchar(10), parent varchar(100), ordno integer, levelno integer,
  category varchar(100), pagetype varchar(20),
  props text
);
create index qrpages_name on qrpages (name);

-- Trees and their views.
create table qrntree (
  name varchar(100), caption varchar(250), username varchar(50), transid varchar(50), blobno integer,
  createdon varchar(30), updatedon varchar(30), importedon varchar(30),
  createdby varchar(50), updatedby varchar(50), importedby varchar(50),
  props text
);
create index qrntree_name on qrntree (name);

create table qrntreeviews (
  vname varchar(100), viewname varchar(250), treename varchar(100), applyon varchar(100), type varchar(20),
  img varchar(250)
);

-- Print forms and their template documents.
create table printprops (
  name varchar(100), caption varchar(250), username varchar(50), transid varchar(50), blobno integer,
  createdon varchar(30), updatedon varchar(30), importedon varchar(30),
  createdby varchar(50), updatedby varchar(50), importedby varchar(50),
  props text
);
create index printprops_name on printprops (name);

create table prints (
  name varchar(100), caption varchar(250), sname varchar(100), printdoctype varchar(20), blobno integer,
  template bytea
);

-- PDF forms and their pictures.
create table pdfprops (
  name varchar(100), caption varchar(250), username varchar(50), transid varchar(50), blobno integer,
  createdon varchar(30), updatedon varchar(30), importedon varchar(30),
  createdby varchar(50), updatedby varchar(50), importedby varchar(50),
  props text
);
create index pdfprops_name on pdfprops (name);

create table pdfimage (
  name varchar(250), pdfname varchar(100), blobno integer, img bytea
);

-- The fast reports of each transaction, and the catalogue of reports.
create table qrfastlink (
  transid varchar(50), caption varchar(250), output varchar(20)
);

create table quarnereports (
  caption varchar(250)
);

-- The image library.
create table images (
  name varchar(250), blobno integer, updatedon varchar(30), imgcount integer, img bytea
);

-- Which role may open which definition. stype is t (transaction), i (view), l (list view) or p (any other).
create table qruseraccess (
  rname varchar(100), sname varchar(100), stype varchar(1), blobno integer,
  primary key (rname, sname, stype)
);

-- Definitions that are being edited. It is the key that refuses a second lock; it is the kind letter and the name.
create table structlock (
  sname varchar(101) primary key, cno varchar(10), lockedon varchar(30)
);

-- The record that each session has loaded.
create table qrtranscontrol (
  username varchar(50), sessionid varchar(50), transid varchar(50), recordid numeric(16), loadedon timestamp
);

-- One row for each service call. Times taken are milliseconds.
create table quarnelog (
  sessionid varchar(50), username varchar(50), calledon timestamp, callfinished timestamp,
  structname varchar(100), recordid numeric(16), servicename varchar(100), serviceresult text,
  timetaken numeric(16), dbtimetaken numeric(16)
);
