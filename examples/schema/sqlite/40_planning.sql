-- Automatic numbers, and the tables of the planning run.

-- lastno is the number that the next request gets. The key keeps two clients from creating one series twice.
create table sequence (
  sequenceid numeric(16), prefix varchar(30), transtype varchar(30), fieldname varchar(50),
  activesequence varchar(1), description varchar(100), prefixfield varchar(100), lastno integer, noofdigits integer,
  unique (transtype, fieldname, prefix)
);

create table itemmaster (itemmasterid numeric(16) primary key, safetystock numeric(18, 4), lotsize numeric(18, 4));

-- Stock movements: "p" adds, anything else subtracts.
create table stockvalue (sitemid numeric(16), plusorminus varchar(1), qty numeric(18, 4));
create index stockvalue_item on stockvalue (sitemid);

-- Scheduled receipts.
create table schrec (itemid numeric(16), recdate datetime, recqty numeric(18, 4), issqty numeric(18, 4));
create index schrec_item on schrec (itemid, recdate);

create table demand (itemid numeric(16), demanddate datetime, demandqty numeric(18, 4));

-- An item's bill of materials, and the rows of its tree in the order of mtreeid. The root has level 1.
create table bommaster (bomid numeric(16), itemid numeric(16));
create index bommaster_item on bommaster (itemid);
create table bomtree (
  bomtreeid numeric(16), bomid numeric(16), mtreeid integer, mlevel integer,
  itemid numeric(16), bomqty numeric(18, 4), leadtime integer
);
create index bomtree_bill on bomtree (bomid);

-- The plan of the last run.
create table mrptable (
  mrptableid integer primary key, itemid numeric(16), bomtreeid numeric(16), mlevel integer, bomqty numeric(18, 4),
  reqdate datetime, plandate datetime,
  demandqty numeric(18, 4), actualqty numeric(18, 4), avlqty numeric(18, 4), finalqty numeric(18, 4)
);

-- The run's default statements for stock and receipts use functions of Oracle. These take their place.
insert into qrprops (name, blobno, props) values ('bom', 1, '<root><mrp>
  <getschrec>
    select coalesce(sum(recqty - issqty), 0) from schrec where itemid = :i and recdate &gt; :s and recdate &lt;= :e
  </getschrec>
  <getstock>
    select coalesce(sum(case when plusorminus = ''p'' then qty else 0 - qty end), 0) from stockvalue where sitemid = :itemid
  </getstock>
</mrp></root>');
