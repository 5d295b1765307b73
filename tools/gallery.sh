#!/bin/sh
# README's first command: installs what is missing, builds in Release and
# renders the texture gallery into build/gallery.
exec sh "$(dirname "$0")/workflow.sh" gallery
