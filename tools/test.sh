#!/bin/sh
# README's second command: installs what is missing, builds and runs every test.
exec sh "$(dirname "$0")/workflow.sh" test
