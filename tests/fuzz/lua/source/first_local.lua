-- A local as the very first statement, before anything has been pushed.
local first
