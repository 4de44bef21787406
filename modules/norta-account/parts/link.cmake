# The website calls, TV-code linking, the connection card and the module itself.
# list(APPEND norta_account_sources src/...) / list(APPEND norta_account_test_sources tests/...)
