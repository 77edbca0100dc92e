-- The tables in which the exchange agent keeps its status. The platform's own may have more columns.

-- The platform adds a row for each packet that it puts into sendpkts/. The agent fills in senton and status.
create table sendpkts (
  pktdate varchar(40) not null,
  tosite numeric(5),
  senton varchar(30),
  status varchar(10)
);
create index sendpkts_pktdate on sendpkts (pktdate);

-- The agent adds a row for each packet that arrives. The posting component takes it from there.
create table recvpkts (
  pktdate varchar(40) not null,
  fromsite numeric(5),
  recdon varchar(30),
  transid varchar(255),
  recordid numeric(16),
  status varchar(300),
  pktid varchar(30)
);
create index recvpkts_pktdate on recvpkts (pktdate);

-- The agent adds a row for each file attachment that arrives.
create table recvattachments (
  recordid varchar(20),
  attachmentfile varchar(255),
  attachmentid varchar(255),
  transid varchar(255),
  fromsite numeric(5),
  recvedon varchar(30),
  status varchar(1000)
);
create index recvattachments_record on recvattachments (recordid);
