-- The least that any client needs to connect to a site database.

-- Every running client holds a connection number, which makes its record ids unique.
create table connectinfo (
  connectno integer primary key, lastnumber numeric(16), lastupdated datetime, active varchar(1)
);
create sequence connectno maxvalue 9999 cycle nocache;

-- Property documents. A long one is spread over rows that are numbered from 1 in blobno.
create table qrprops (
  name varchar(100), caption varchar(250), blobno integer,
  createdon varchar(30), updatedon varchar(30), importedon varchar(30),
  createdby varchar(50), updatedby varchar(50), importedby varchar(50),
  props mediumtext
);

-- The application properties. Give each site its own number.
insert into qrprops (name, blobno, props)
values ('app', 1, '<root><props><envvar><siteno>1</siteno></envvar></props></root>');

-- The application's own messages for violated constraints.
create table qrconstraints (constraint_name varchar(100), msg varchar(500));

create table qrerrorlog (
  username varchar(50), loggedon datetime, sname varchar(100), actname varchar(100), errmsg varchar(4000)
);
