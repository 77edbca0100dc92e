-- Run after examples/schema/sqlite/*.sql. A site learns its number from its database.
update qrprops set props = '<root><props><envvar><siteno>2</siteno></envvar></props></root>' where name = 'app';
