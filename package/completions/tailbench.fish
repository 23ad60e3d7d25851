# fish completion for tailbench: options, actions and output formats.
complete -c tailbench -f
complete -c tailbench -s h -l help -d 'Display the help and the data file in use'
complete -c tailbench -s v -l version -d 'Display version information'
complete -c tailbench -l data-file -r -F -d 'The data file to write and read'
complete -c tailbench -l repeat -x -d 'Run each read action N times (1 to 1000000)'
complete -c tailbench -l cold -d 'Drop the data file from the page cache before every read run'
complete -c tailbench -l format -x -a 'text json csv' -d 'Output format'
complete -c tailbench -a make -d 'Write the data file'
complete -c tailbench -a stream -d 'Read its last mebibyte through a file stream'
complete -c tailbench -a record -d 'Read it through a file of one-byte records'
