#!/usr/bin/env bash
# xvfb-run with a free display found from a random starting number: `xvfb-run -a` alone
# starts every search at 99, so runs started at the same moment (parallel tests, other
# builds on the machine) race for the same display and one of them fails to start.
exec xvfb-run -a -n $((100 + RANDOM % 20000)) "$@"
