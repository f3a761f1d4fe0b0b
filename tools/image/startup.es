print("Welcome. Type help() for the builtins, dir() for the files, or LIST to see this script.")
print("Programs: eskarnscript, eskarnlua, eskarnrosk")
