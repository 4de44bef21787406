# The restore bookkeeping, the restore and its record handlers, the progress upload.
# list(APPEND norta_account_sources src/...) / list(APPEND norta_account_test_sources tests/...)
