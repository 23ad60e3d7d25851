# A client of the X core protocol, for the small tools that talk to a bare X
# server (tests/e2e/wm-protocols.pl, scripts/map-time.pl). It connects over
# the local socket of $DISPLAY with perl-base alone and sends no
# authorization, so it serves an X server started without -auth.
#
#   my $x = X11Client->new($ENV{DISPLAY} // '', fail => \&fail, timeout => $seconds);
#
# Every error, whether of the connection or an X error, goes to the fail
# handler, which ends the tool: a tool that has started something stops it
# there. timeout is how long a reply may take, in seconds.
package X11Client;
use strict;
use warnings;
use Socket qw(AF_UNIX SOCK_STREAM pack_sockaddr_un);

# Connects and sets the connection up.
sub new {
  my ($class, $display, %options) = @_;
  my $x = bless { fail => $options{fail}, timeout => $options{timeout}, pending => [] }, $class;
  my ($number) = $display =~ /^(?:unix)?:(\d+)(?:\.\d+)?$/
    or $x->fail("DISPLAY '$display' is not a local display");
  my $path = "/tmp/.X11-unix/X$number";
  socket(my $socket, AF_UNIX, SOCK_STREAM, 0) or $x->fail("socket: $!");
  # The file in /tmp first, then the abstract name Linux servers listen on too.
  connect($socket, pack_sockaddr_un($path)) or connect($socket, pack_sockaddr_un("\0$path"))
    or $x->fail("cannot connect to $path: $!");
  $x->{socket} = $socket;
  $x->{root} = $x->setup;
  return $x;
}

# The first screen's root window.
sub root { return $_[0]{root} }

# For a child that is about to run something else: the program it runs must
# not hold the connection open.
sub close_socket { close $_[0]{socket} }

sub setup {
  my ($x) = @_;
  $x->write_all(pack('A1 x S S S S x2', 'l', 11, 0, 0, 0));
  my ($status, $reason_length, $words) = unpack 'C C x4 S', $x->read_exactly(8);
  my $body = $x->read_exactly(4 * $words);
  $x->fail('connection refused: ' . substr($body, 0, $reason_length)) if $status == 0;
  $x->fail('the server asks for authorization') if $status != 1;
  my ($vendor_length, $formats) = unpack 'x16 S x2 x C', $body;
  return unpack 'L', substr($body, 32 + padded($vendor_length) + 8 * $formats, 4);
}

sub intern {
  my ($x, $name) = @_;
  $x->request(16, 0, pack('S x2 a*', length $name, $name));
  my $atom = unpack 'x8 L', $x->reply;
  $x->fail("no atom $name") unless $atom;
  return $atom;
}

# GetInputFocus: once its reply is in, the server has dealt with every request
# before it, and reply() would have reported any error among them.
sub round_trip {
  my ($x) = @_;
  $x->request(43, 0, '');
  $x->reply;
}

sub request {
  my ($x, $opcode, $detail, $data) = @_;
  $data .= "\0" x (padded(length $data) - length $data);
  $x->write_all(pack('C C S', $opcode, $detail, 1 + length($data) / 4) . $data);
}

# The next reply; events in between wait for event(), errors are fatal.
sub reply {
  my ($x) = @_;
  for (;;) {
    my $packet = $x->read_packet($x->{timeout}) // $x->fail('no reply');
    return $packet if unpack('C', $packet) == 1;
    push @{ $x->{pending} }, $packet;
  }
}

# The next event, waiting at most $wait seconds for it: first those that came
# in while reply() waited.
sub event {
  my ($x, $wait) = @_;
  return shift(@{ $x->{pending} }) // $x->read_packet($wait);
}

# One error, reply or event, waiting at most $wait seconds for it to begin.
sub read_packet {
  my ($x, $wait) = @_;
  my $ready = '';
  vec($ready, fileno $x->{socket}, 1) = 1;
  return undef unless select($ready, undef, undef, $wait);
  my $packet = $x->read_exactly(32);
  my ($kind, $error, $extra) = unpack 'C C x2 L', $packet;
  $x->fail("X error $error") if $kind == 0;
  $packet .= $x->read_exactly(4 * $extra) if $kind == 1;
  return $packet;
}

sub read_exactly {
  my ($x, $length) = @_;
  my $data = '';
  while (length $data < $length) {
    my $n = sysread($x->{socket}, $data, $length - length $data, length $data);
    $x->fail(defined $n ? 'the X server closed the connection' : "read: $!") unless $n;
  }
  return $data;
}

sub write_all {
  my ($x, $data) = @_;
  while (length $data) {
    my $n = syswrite($x->{socket}, $data) // $x->fail("write: $!");
    substr($data, 0, $n) = '';
  }
}

sub padded { return ($_[0] + 3) & ~3 }

# The handler ends the tool; should it return, the error still ends it.
sub fail {
  my ($x, @message) = @_;
  $x->{fail}->(@message) if $x->{fail};
  die "@message\n";
}

1;
